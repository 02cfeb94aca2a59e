#include "archive/member_bytes.h"

#include <algorithm>
#include <cstring>

#include "bencode/file_bytes.h"

namespace {

// Bytes asked of the archive at a time when the member does not declare its size.
constexpr size_t kReadBlock = 256 * 1024;

// A ByteSource over bytes in memory.
struct MemorySource {
    const char* bytes;
    size_t size;
    size_t at = 0;

    static ssize_t Read(void* context, char* buffer, size_t size)
    {
        auto* self = static_cast<MemorySource*>(context);
        const size_t count = std::min(size, self->size - self->at);
        if (count > 0)
            std::memcpy(buffer, self->bytes + self->at, count);
        self->at += count;
        return static_cast<ssize_t>(count);
    }
};

}  // namespace

MemberBytes ReadWholeMember(ArchiveReader& reader, const ArchiveMember& header, MemberBytes spare)
{
    constexpr auto kBound = static_cast<size_t>(kMaxFileSize);
    MemberBytes member;
    if (header.size.has_value() && *header.size > kMaxFileSize) {
        member.tooLarge = true;
        return member;
    }
    // Room for the declared size and the one byte that tells its end, so that a member that
    // keeps its word is read into one buffer.
    const size_t wanted = header.size.has_value() ? static_cast<size_t>(*header.size) + 1 : kReadBlock;
    if (spare.bytes != nullptr && spare.capacity >= wanted) {
        member.bytes = std::move(spare.bytes);
        member.capacity = spare.capacity;
    } else {
        spare.bytes.reset();  // before the new buffer is taken, so that both are never held
        member.bytes.reset(new char[wanted]);
        member.capacity = wanted;
    }
    const ByteSource source = reader.MemberBytes();
    for (;;) {
        if (member.size == member.capacity) {
            const size_t larger = std::min(member.capacity * 2, kBound + 1);
            std::unique_ptr<char[]> grown(new char[larger]);
            std::memcpy(grown.get(), member.bytes.get(), member.size);
            member.bytes = std::move(grown);
            member.capacity = larger;
        }
        const ssize_t count =
            source.read(source.context, member.bytes.get() + member.size, member.capacity - member.size);
        if (count <= 0)
            break;
        member.size += static_cast<size_t>(count);
        if (member.size > kBound) {
            member.tooLarge = true;
            member.bytes.reset();
            member.size = member.capacity = 0;
            break;
        }
    }
    return member;
}

TorrentFacts FactsOfMember(const MemberBytes& member)
{
    if (member.tooLarge) {
        TorrentFacts facts;
        facts.outcome = {LoadFailure::TooLarge};
        return facts;
    }
    MemorySource source{member.bytes.get(), member.size};
    return LoadFactsFromSource({MemorySource::Read, &source});
}
