// The archive reader on fuzzed bytes, as btmagnet-cli --archives takes them: whatever the bytes
// (an archive of any format and compression, damaged or not), the members come to an end, no
// member gives more than one byte past the bound, and every member loads or fails alone (as
// too large only after giving its bytes). The input goes through a memory file, so no disk is
// touched.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive_reader.h"
#include "fuzz/memory_file.h"
#include "torrent/load/torrent_facts.h"

namespace {

// Counts the bytes a member gives, through to the reader's own source.
struct CountingSource {
    ByteSource inner;
    size_t given = 0;

    static ssize_t Read(void* context, char* buffer, size_t size)
    {
        auto* self = static_cast<CountingSource*>(context);
        const ssize_t count = self->inner.read(self->inner.context, buffer, size);
        if (count > 0)
            self->given += static_cast<size_t>(count);
        return count;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemoryFile& input = InputFile(data, size);
    const int fd = open(input.path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0);
    std::string error;
    if (std::unique_ptr<ArchiveReader> reader = ArchiveReader::Open(fd, error)) {
        ArchiveMember member;
        // Each member's header reads at least one byte of the input: a bound on the members.
        for (size_t members = 0; reader->Next(member); ++members) {
            Check(members <= size);
            if (!member.regularFile)
                continue;
            CountingSource counting{reader->MemberBytes()};
            const TorrentFacts facts = LoadFactsFromSource({CountingSource::Read, &counting});
            Check(counting.given <= static_cast<size_t>(kMaxFileSize) + 1);
            Check(facts.outcome.failure != LoadFailure::TooLarge || counting.given > 0);
        }
        Check(reader->Damaged() || reader->Damage().empty());
    } else {
        Check(!error.empty());
    }
    close(fd);
    return 0;
}
