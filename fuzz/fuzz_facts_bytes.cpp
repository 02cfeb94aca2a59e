// A load's facts as bytes and back (torrent/load/facts_bytes.h), from both ends. The input as a
// torrent file: its facts, written and read again, are equal, write the same bytes and make the
// same JSON line. The input as stored bytes: they are refused, or read as facts that write
// exactly those bytes again, and the links and lines of such facts are made without fault,
// whatever the bytes claim. It reaches the library through a memory file.
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/memory_file.h"
#include "report/file_report.h"
#include "report/report_lines.h"
#include "torrent/load/facts_bytes.h"

namespace {

// Options that read every part of the facts anew: another code page, the stored hash, other
// trackers.
ReportOptions OtherOptions()
{
    ReportOptions options;
    options.codePage = "BIG5";
    options.links.storedHash = true;
    options.links.trackers = false;
    options.links.extraTrackers = {"udp://t.example:1"};
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const MemoryFile& input = InputFile(data, size);
    const TorrentFacts facts = LoadFactsAt(AT_FDCWD, input.path.c_str());
    const std::string written = FactsToBytes(facts);
    const std::optional<TorrentFacts> read = FactsFromBytes(written);
    Check(read.has_value() && *read == facts && FactsToBytes(*read) == written);
    Check(JsonLine(ReportOf("x", *read, OtherOptions())) == JsonLine(ReportOf("x", facts, OtherOptions())));

    // Read without the files, any bytes give facts whose lines are made without fault; bytes
    // that are read whole are read the same but for the files.
    const std::optional<TorrentFacts> withoutFiles = FactsFromBytes(bytes, FactsReading::WithoutFiles);
    if (withoutFiles)
        Check(!TsvLine(ReportOf("x", *withoutFiles, OtherOptions()), true).empty() && withoutFiles->files.empty());
    if (const std::optional<TorrentFacts> stored = FactsFromBytes(bytes)) {
        Check(withoutFiles.has_value());
        TorrentFacts partial = *withoutFiles;
        partial.files = stored->files;
        Check(partial == *stored);
        Check(FactsToBytes(*stored) == bytes);
        for (const ReportOptions& options : {ReportOptions(), OtherOptions()}) {
            const FileReport report = ReportOf("x", *stored, options);
            Check(!JsonLine(report).empty() && !TsvLine(report, true).empty());
        }
    }
    return 0;
}
