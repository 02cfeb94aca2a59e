// btmagnet-cli [OPTIONS] PATH...: magnet links of metainfo files and of the folders searched
// for them, one line per file, in order, converted on several threads.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "bencode/file_bytes.h"
#include "cli/command_line.h"
#include "cli/diagnostic.h"
#include "cli/file_report.h"
#include "cli/progress_line.h"
#include "cli/report_format.h"
#include "torrent/host_heap.h"

namespace {

void Write(const std::string& text, std::FILE* stream)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

// What one file gives the program's output, made on the thread that converted it.
struct OutputLines final : FileResult {
    std::string out;  // for standard output
    std::string err;  // for standard error
    bool converted = true;
};

// The one place where the command line loads a file: by its name in its open folder, one lookup.
FileReport ReportOn(const FileToConvert& file)
{
    return ReportFileAt(file.folderFd, file.name, std::string(file.path));
}

OutputLines LinesOf(const FileReport& report, const CliOptions& options)
{
    OutputLines lines;
    lines.out = OutputLine(report, options.format, options.fullLinks);
    lines.converted = report.Converted();
    if (!lines.converted)
        lines.err = DiagnosticLine(report.path, DescribeFailure(report.outcome));
    return lines;
}

// Writes each file's lines as it comes, keeps the progress line out of their way and counts
// the files that did not convert.
class OutputSink final : public BatchSink {
public:
    explicit OutputSink(const CliOptions& options)
        : options_(options), progress_(isatty(STDERR_FILENO) == 1), stdoutIsTerminal_(isatty(STDOUT_FILENO) == 1)
    {
    }

    void FolderEntered(const std::string& folder) override
    {
        progress_.SetFolder(folder);
        progress_.Update();
    }
    void FolderUnreadable(const std::string& folder, int error) override
    {
        ++failures_;
        WriteError(UnreadableFolderLine(folder, error));
    }
    void FileDone(std::string path, std::unique_ptr<FileResult> result) override
    {
        if (result == nullptr) {  // the conversion ran out of memory
            FileReport report;
            report.path = std::move(path);
            report.outcome = {LoadFailure::OutOfMemory};
            Take(LinesOf(report, options_));
            return;
        }
        Take(std::move(static_cast<OutputLines&>(*result)));
    }
    void Idle() override { progress_.Update(); }

    void Done() { progress_.Clear(); }
    bool AnyFailed() const { return failures_ > 0; }

private:
    void Take(OutputLines&& lines)
    {
        if (!lines.converted)
            ++failures_;
        if (stdoutIsTerminal_ && !lines.out.empty())
            progress_.Clear();
        Write(lines.out, stdout);
        if (!lines.err.empty())
            WriteError(lines.err);
        progress_.FileDone();
        progress_.Update();
    }
    void WriteError(const std::string& line)
    {
        progress_.Clear();
        std::fflush(stdout);  // a terminal shows both streams in the order of the files
        Write(line, stderr);
    }

    const CliOptions& options_;
    ProgressLine progress_;
    bool stdoutIsTerminal_;
    uint64_t failures_ = 0;
};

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
        InputsFrom(std::move(inputs)),
        [&options](const FileToConvert& file) -> std::unique_ptr<FileResult> {
            return std::make_unique<OutputLines>(LinesOf(ReportOn(file), options));
        },
        batchOptions);
    OutputSink sink(options);
    batch.Run(sink);
    sink.Done();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "btmagnet-cli: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return sink.AnyFailed() ? 1 : 0;
}
