// btmagnet-cli [OPTIONS] PATH...: magnet links of metainfo files and of the folders searched
// for them, one line per file, in order, converted on several threads.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "bencode/file_bytes.h"
#include "cli/batch_output.h"
#include "cli/command_line.h"
#include "torrent/host_heap.h"

namespace {

void Write(const std::string& text, std::FILE* stream)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto parsed = ParseCommandLine(argc, argv, AvailableCores());
    if (const auto* exit = std::get_if<CliExit>(&parsed)) {
        Write(exit->out, stdout);
        Write(exit->err, stderr);
        return exit->status;
    }
    const auto& options = std::get<CliOptions>(parsed);
    RegisterHostHeap(ProcessHostHeap());

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof outputBuffer);

    std::vector<BatchInput> inputs;
    for (const std::string& path : options.paths)
        inputs.push_back({path, BatchInput::Kind::Path});  // a folder is walked, anything else converted
    BatchOptions batchOptions;
    batchOptions.threads = options.jobs;
    batchOptions.largestFileRead = kMaxFileSize;
    Batch batch(
        InputsFrom(std::move(inputs)), [&options](const FileToConvert& file) { return ConvertToLines(file, options); },
        batchOptions);
    OutputSink sink(options, stdout, stderr);
    try {
        batch.Run(sink);
    } catch (const std::bad_alloc&) {
        // Not a file's conversion (each fails alone) but the walk itself, with nothing in flight
        // to give memory back: what was written stays, and the run ends here.
        sink.Done();
        std::fflush(stdout);
        std::fputs("btmagnet-cli: out of memory: the walk ends here\n", stderr);
        return 1;
    }
    sink.Done();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "btmagnet-cli: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return sink.AnyFailed() ? 1 : 0;
}
