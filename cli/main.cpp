// btmagnet-cli [OPTIONS] PATH...: magnet links of metainfo files and of the folders searched
// for them, one line per file, in order, converted on several threads.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "bencode/file_bytes.h"
#include "catalog/catalog.h"
#include "catalog/catalog_sink.h"
#include "cli/batch_output.h"
#include "cli/catalog_list.h"
#include "cli/catalog_run.h"
#include "cli/command_line.h"
#include "cli/diagnostic.h"
#include "cli/output_file.h"
#include "cli/path_list.h"
#include "cli/run_summary.h"
#include "torrent/record/host_heap.h"
#include "walk/name_order.h"

namespace {

void Write(const std::string& text, std::FILE* stream)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

// The PATH arguments in their order ("-": standard input), then the paths of the list as the
// batch asks for them.
InputSource CommandLineInputs(const std::vector<std::string>& paths, PathList* list)
{
    return [&paths, list, next = size_t{0}](BatchInput& input) mutable {
        if (next < paths.size()) {
            const std::string& path = paths[next++];
            input = {path, path == "-" ? BatchInput::Kind::StandardInput : BatchInput::Kind::Path};
            return true;
        }
        input.kind = BatchInput::Kind::Listed;  // a folder is walked, a regular file converted
        return list != nullptr && list->Next(input.path);
    };
}

// A descriptor among 0, 1 and 2 that the caller left closed (cron, a daemon) would go to the
// next file opened, the output file's among them, and then a write meant for standard output or
// error would land in it, or the output file be closed by pointing standard output at it: each
// closed one is opened on /dev/null first.
void OpenStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", O_RDWR);  // takes the lowest free descriptor: `fd`
        if (opened >= 0 && opened != fd)
            close(opened);
    }
}

// BTMAGNET_CLI_NOW, seconds since the epoch, fixes the clock against which a file is judged
// recently modified: the program's tests make their files a moment before it reads them.
void UseClockOfEnvironment()
{
    static timespec fixed{};
    const char* seconds = std::getenv("BTMAGNET_CLI_NOW");
    if (seconds == nullptr || *seconds == '\0')
        return;
    char* end = nullptr;
    fixed.tv_sec = static_cast<time_t>(std::strtoll(seconds, &end, 10));
    if (*end == '\0')
        SetFileBytesClockSeam([] { return fixed; });
}

// Opens the file an option names, if it names one, through `open(path, error)`; says on standard
// error why it could not.
template <typename Opened, typename Open>
bool OpenOrSay(const std::optional<std::string>& path, std::unique_ptr<Opened>& opened, Open open)
{
    if (!path)
        return true;
    std::string error;
    if ((opened = open(*path, error)))
        return true;
    Write(DiagnosticLine(*path, error), stderr);
    return false;
}

// What the run itself met, beside its files.
struct RunOutcome {
    bool walked = true;       // false: the walk ran out of memory and ended there
    bool catalogKept = true;  // false: the catalog could not be read or written
};

// Runs the batch into `sink`, through the catalog when there is one; with --list, lists the
// catalog instead.
RunOutcome RunBatch(Batch& batch, OutputSink& sink, Catalog* catalog, const CliOptions& options)
{
    RunOutcome outcome;
    if (options.list) {
        outcome.catalogKept = ListCatalog(*catalog, options, sink);
        return outcome;
    }
    if (catalog == nullptr) {
        try {
            batch.Run(sink);
        } catch (const std::bad_alloc&) {
            // Not a file's conversion (each fails alone) but the walk itself, with nothing in
            // flight to give memory back: what was written stays, and the run ends here.
            outcome.walked = false;
        }
        return outcome;
    }
    CatalogSink catalogSink(sink, *catalog, [&options](std::string_view path) { return options.shard.Holds(path); });
    try {
        batch.Run(catalogSink);
    } catch (const std::bad_alloc&) {
        outcome.walked = false;  // as above; the entries of files not met are kept
    }
    outcome.catalogKept = catalogSink.Finish(outcome.walked);
    return outcome;
}

// Whether the list of --files-from (if any) was read to its end; says why not.
bool ListWasRead(const PathList* list, const CliOptions& options)
{
    if (list == nullptr || list->Error() == 0)
        return true;
    Write(DiagnosticLine(*options.filesFrom, std::string("cannot read: ") + std::strerror(list->Error())), stderr);
    return false;
}

// Whether a line of the list held a zero byte, which ended it as a usage error; says which line.
bool ListHeldAZeroByte(const PathList* list, const CliOptions& options)
{
    const size_t line = list != nullptr ? list->ZeroByteLine() : 0;
    if (line == 0)
        return false;
    Write(DiagnosticLine(*options.filesFrom, "line " + std::to_string(line) +
                                                 " holds a zero byte, which no path can hold (a list "
                                                 "separated by zero bytes needs -0)") +
              "Try 'btmagnet-cli --help' for more information.\n",
          stderr);
    return true;
}

}  // namespace

// What escapes is std::bad_alloc outside a file's conversion, or a thread the system refuses:
// std::terminate then ends the run with its message, as for any program.
int main(int argc, char** argv)  // NOLINT(bugprone-exception-escape)
{
    OpenStandardDescriptors();
    UseClockOfEnvironment();
    const auto parsed = ParseCommandLine(argc, argv, AvailableCores());
    if (const auto* exit = std::get_if<CliExit>(&parsed)) {
        Write(exit->out, stdout);
        Write(exit->err, stderr);
        return exit->status;
    }
    const auto& options = std::get<CliOptions>(parsed);
    std::unique_ptr<Catalog> catalog;
    if (!OpenOrSay(options.catalog, catalog, Catalog::Open))
        return 2;
    std::unique_ptr<OutputFile> outputFile;
    if (!OpenOrSay(options.outputPath, outputFile, OutputFile::Open))
        return 1;
    std::unique_ptr<PathList> list;
    const char separator = options.nullSeparated ? '\0' : '\n';
    if (!OpenOrSay(options.filesFrom, list, [separator](const std::string& path, std::string& error) {
            return PathList::Open(path, separator, error);
        }))
        return 1;
    const bool showSummary = ShowSummary(options, isatty(STDERR_FILENO) == 1);
    RunSummary summary(options.unique && options.format == OutputFormat::Json);
    RunSummary* const counted = showSummary || options.unique ? &summary : nullptr;
    RegisterHostHeap(ProcessHostHeap());

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof outputBuffer);

    BatchOptions batchOptions;
    batchOptions.threads = options.jobs;
    batchOptions.largestFileRead = kMaxFileSize;
    if (options.archives)
        batchOptions.takesFile = IsTorrentOrArchiveFileName;
    Batch batch(
        CommandLineInputs(options.paths, list.get()),
        [&options, &catalog](const FileToConvert& file) {
            return catalog != nullptr ? ConvertThroughCatalog(file, options, *catalog) : ConvertToLines(file, options);
        },
        batchOptions);
    OutputSink sink(options, counted, stdout, stderr);
    const RunOutcome run = RunBatch(batch, sink, catalog.get(), options);
    sink.Done();
    if (!run.walked)
        Write("btmagnet-cli: out of memory: the walk ends here\n", stderr);
    const bool listRead = ListWasRead(list.get(), options);
    const bool zeroByte = ListHeldAZeroByte(list.get(), options);
    const bool written = FinishOutput(outputFile.get(), options.outputPath.value_or(""));
    if (showSummary)
        Write(summary.Line(), stderr);
    if (zeroByte)
        return 2;  // a usage error
    if (!run.catalogKept) {
        Write(DiagnosticLine(*options.catalog, "catalog error: " + catalog->Error()), stderr);
        return 2;
    }
    // With --partial-ok a file that failed is a line of the output like any other: an engine
    // that retries a task on a non-zero status then retries only what a retry can mend.
    const bool filesOk = options.partialOk || !sink.AnyFailed();
    return run.walked && listRead && written && filesOk ? 0 : 1;
}
