#include "cli/batch_output.h"

#include <unistd.h>

#include <new>

#include "cli/diagnostic.h"
#include "cli/report_format.h"
#include "report/file_report.h"

namespace {

void Write(const std::string& text, std::FILE* stream)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

OutputLines LinesOf(const FileReport& report, const CliOptions& options)
{
    OutputLines lines;
    lines.out = OutputLine(report, options.format, options.fullLinks);
    lines.converted = report.Converted();
    if (!options.quiet)
        lines.err = ErrorLine(report);
    return lines;
}

}  // namespace

std::unique_ptr<FileResult> ConvertToLines(const FileToConvert& file, const CliOptions& options, RunSummary* summary)
{
    // The one place where the command line loads a file: by its name in its folder, one lookup.
    const FileReport report = ReportFileAt(file.folderFd, file.name, std::string(file.path));
    if (report.outcome.failure == LoadFailure::OutOfMemory)
        throw std::bad_alloc();
    auto lines = std::make_unique<OutputLines>(LinesOf(report, options));
    if (summary != nullptr)
        summary->Count(report.Converted(), report.link);  // last: a file is counted once
    return lines;
}

OutputSink::OutputSink(const CliOptions& options, RunSummary* summary, std::FILE* out, std::FILE* err)
    : options_(options), summary_(summary), out_(out), err_(err), progress_(isatty(fileno(err)) == 1),
      outIsTerminal_(isatty(fileno(out)) == 1)
{
}

void OutputSink::FolderEntered(const std::string& folder)
{
    progress_.SetFolder(folder);
    progress_.Update();
}

void OutputSink::FolderUnreadable(const std::string& folder, int error)
{
    ++failures_;
    WriteError(UnreadableFolderLine(folder, error));
}

void OutputSink::FileDone(std::string path, std::unique_ptr<FileResult> result)
{
    if (result != nullptr) {
        Take(std::move(static_cast<OutputLines&>(*result)));
        return;
    }
    // The conversion ran out of memory, even alone.
    try {
        if (summary_ != nullptr)
            summary_->Count(false, {});
        FileReport report;
        report.path = path;
        report.outcome = {LoadFailure::OutOfMemory};
        Take(LinesOf(report, options_));
    } catch (const std::bad_alloc&) {
        ++failures_;  // not even its lines fit: its error line is written as it stands
        progress_.Clear();
        std::fflush(out_);
        if (!options_.quiet) {
            std::fputs("btmagnet-cli: ", err_);
            std::fwrite(path.data(), 1, path.size(), err_);
            std::fputs(": out of memory\n", err_);
        }
    }
}

void OutputSink::Take(OutputLines&& lines)
{
    if (!lines.converted)
        ++failures_;
    if (outIsTerminal_ && !lines.out.empty())
        progress_.Clear();
    Write(lines.out, out_);
    if (!lines.err.empty())
        WriteError(lines.err);
    progress_.FileDone();
    progress_.Update();
}

void OutputSink::WriteError(const std::string& line)
{
    progress_.Clear();
    std::fflush(out_);  // a terminal shows both streams in the order of the files
    Write(line, err_);
}
