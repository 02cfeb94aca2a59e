// btmagnet-cli [OPTIONS] PATH...: magnet links of metainfo files and of the folders searched
// for them, one line per file, in order, converted on several threads.
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "cli/command_line.h"
#include "cli/diagnostic.h"
#include "cli/ordered_batch.h"
#include "cli/output_file.h"
#include "cli/progress_line.h"
#include "cli/report_format.h"
#include "cli/run_summary.h"
#include "report/file_report.h"
#include "torrent/host_heap.h"
#include "walk/torrent_walk.h"

namespace {

// The cores this process may run on.
int AvailableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return CPU_COUNT(&cores);
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

void Write(const std::string& text, std::FILE* stream)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

// Writes each file's lines as it comes, keeps the progress line out of their way and counts
// the files that did not convert.
class OutputSink final : public BatchSink {
public:
    OutputSink() : progress_(isatty(STDERR_FILENO) == 1), stdoutIsTerminal_(isatty(STDOUT_FILENO) == 1) {}

    void Take(ConvertedOutput&& output) override
    {
        if (!output.converted)
            ++failures_;
        if (!output.err.empty() || (stdoutIsTerminal_ && !output.out.empty()))
            progress_.Clear();
        Write(output.out, stdout);
        if (!output.err.empty()) {
            std::fflush(stdout);  // a terminal shows both streams in the order of the files
            Write(output.err, stderr);
        }
        progress_.FileDone();
        progress_.Update();
    }
    void Idle() override { progress_.Update(); }

    void SearchingFolder(const std::string& folder)
    {
        progress_.SetFolder(folder);
        progress_.Update();
    }
    // A PATH that is a folder which cannot be opened: an error of its own.
    void FolderFailed(const std::string& path, int error)
    {
        ++failures_;
        progress_.Clear();
        std::fflush(stdout);
        Write(DiagnosticLine(path, std::string("cannot open folder: ") + std::strerror(error)), stderr);
    }
    void Done() { progress_.Clear(); }
    bool AnyFailed() const { return failures_ > 0; }

private:
    ProgressLine progress_;
    bool stdoutIsTerminal_;
    uint64_t failures_ = 0;
};

void AddPath(const std::string& path, OrderedBatch& batch, OutputSink& sink)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        batch.Add(path);  // converted whatever its name; a path that does not exist says so
        return;
    }
    if (::access(path.c_str(), R_OK | X_OK) != 0) {
        sink.FolderFailed(path, errno);
        return;
    }
    TorrentWalk walk(path);
    WalkStep step;
    while (walk.Next(step)) {
        if (step.kind == WalkStep::Kind::File)
            batch.Add(std::move(step.path));
        else if (step.kind == WalkStep::Kind::FolderEntered)
            sink.SearchingFolder(step.path);
    }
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
    const bool showSummary = ShowSummary(options, isatty(STDERR_FILENO) == 1);
    RegisterHostHeap(ProcessHostHeap());

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof outputBuffer);

    OutputSink sink;
    {
        OrderedBatch batch(
            options.jobs,
            [&options, &summary, showSummary](const std::string& path) {
                const FileReport report = ReportFile(path);
                if (showSummary)
                    summary.Count(report.Converted(), report.link);
                return ConvertedOutput{OutputLine(report, options.format, options.fullLinks),
                                       options.quiet ? std::string() : ErrorLine(report), report.Converted()};
            },
            sink);
        for (const std::string& path : options.paths)
            AddPath(path, batch, sink);
        batch.Finish();
    }
    sink.Done();
    const bool written = FinishOutput(outputFile.get(), options.outputPath.value_or(""));
    if (showSummary)
        Write(summary.Line(), stderr);
    return written && !sink.AnyFailed() ? 0 : 1;
}
