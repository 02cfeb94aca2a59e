// btmagnet-cli [OPTIONS] PATH...: magnet links of metainfo files and of the folders searched
// for them, one line per file, in order, converted on several threads.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "bencode/file_bytes.h"
#include "cli/batch_output.h"
#include "cli/command_line.h"
#include "cli/diagnostic.h"
#include "cli/output_file.h"
#include "cli/run_summary.h"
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
    std::unique_ptr<OutputFile> outputFile;
    if (options.outputPath) {
        std::string error;
        if (!(outputFile = OutputFile::Open(*options.outputPath, error))) {
            Write(DiagnosticLine(*options.outputPath, error), stderr);
            return 1;
        }
    }
    RunSummary summary;
    RunSummary* const counted = ShowSummary(options, isatty(STDERR_FILENO) == 1) ? &summary : nullptr;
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
        InputsFrom(std::move(inputs)),
        [&options, counted](const FileToConvert& file) { return ConvertToLines(file, options, counted); },
        batchOptions);
    OutputSink sink(options, counted, stdout, stderr);
    bool walked = true;
    try {
        batch.Run(sink);
    } catch (const std::bad_alloc&) {
        // Not a file's conversion (each fails alone) but the walk itself, with nothing in flight
        // to give memory back: what was written stays, and the run ends here.
        walked = false;
    }
    sink.Done();
    if (!walked)
        Write(DiagnosticLine(options.paths.front(), "out of memory: the walk ends here"), stderr);
    const bool written = FinishOutput(outputFile.get(), options.outputPath.value_or(""));
    if (counted != nullptr)
        Write(summary.Line(), stderr);
    return walked && written && !sink.AnyFailed() ? 0 : 1;
}
