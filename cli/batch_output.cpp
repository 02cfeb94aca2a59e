/*
 * Turns each converted file into the text it prints, then writes that text in the walk's order.
 * ConvertToLines runs on a converting thread: it loads a file of this shard and packs its output
 * line, error line, link and success into OutputLines. OutputSink gets each result through
 * FileDone, counts it in the summary, drops or marks duplicates under --unique, and writes both
 * streams. Before each error line it clears the progress line and flushes standard output, so the
 * two streams keep file order on a terminal. failures_ counts every failed file or folder of this
 * shard, and AnyFailed reports it.
 */
#include "cli/batch_output.h"

#include <unistd.h>

#include <new>

#include "cli/diagnostic.h"
#include "cli/file_input.h"
#include "cli/report_format.h"
#include "report/file_report.h"

namespace {

void Write(const std::string& text, std::FILE* stream)
{
    // An empty line, such as a duplicate's cleared one, adds no bytes.
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

OutputLines LinesOf(FileReport&& report, const CliOptions& options)
{
    OutputLines lines;
    lines.out = OutputLine(report, options.format, options.fullLinks);
    lines.converted = report.Converted();
    // The error line is built only without --quiet. With --quiet lines.err stays empty and Take
    // writes nothing to standard error for the file.
    if (!options.quiet)
        lines.err =
            ErrorLine(report, OutputShowsTrackers(options.format, options.fullLinks, options.report.links.trackers));
    // Only a converted file keeps its link; Take passes a failed file's empty link to the summary.
    if (lines.converted)
        lines.link = std::move(report.link);
    return lines;
}

}  // namespace

std::unique_ptr<FileResult> ConvertToLines(const FileToConvert& file, const CliOptions& options)
{
    // A file of another shard comes back unloaded, marked out of the shard so that Take drops it.
    if (!options.shard.Holds(file.path)) {
        auto lines = std::make_unique<OutputLines>();
        lines->inShard = false;
        return lines;
    }
    // The one place where the command line loads a file.
    FileReport report = ReportInput(file, options.report);
    // Out of memory is rethrown rather than turned into an ordinary failed line, so it reaches the
    // batch.
    if (report.outcome().failure == LoadFailure::OutOfMemory)
        throw std::bad_alloc();
    return std::make_unique<OutputLines>(LinesOf(std::move(report), options));
}

// The progress line is drawn only when err is a terminal. outIsTerminal_ lets Take clear it before
// output lines only when they go to that same terminal.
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
    if (!options_.shard.Holds(folder))
        return;  // another shard says it
    ++failures_;
    WriteError(UnreadableFolderLine(folder, error));
}

void OutputSink::KernelFolderSkipped(const std::string& folder)
{
    if (options_.verbose && options_.shard.Holds(folder))
        WriteError(KernelFolderLine(folder));
}

void OutputSink::FileDone(std::string path, std::unique_ptr<FileResult> result)
{
    if (result != nullptr) {
        Take(path, std::move(static_cast<OutputLines&>(*result)));
        return;
    }
    // The conversion ran out of memory, even alone. A file of another shard, which it only
    // turned away, gives nothing still.
    if (!options_.shard.Holds(path))
        return;
    // Building even the failure's lines allocates. If that fails too, the handler writes the error
    // from path with fputs and fwrite, which build no string.
    try {
        Take(path, LinesOf(FailedReport(path, LoadFailure::OutOfMemory), options_));
    } catch (const std::bad_alloc&) {
        if (summary_ != nullptr)
            summary_->Count(false, {}, path);  // counting a failure takes no memory
        ++failures_;                           // not even its lines fit: its error line is written as it stands
        progress_.Clear();
        std::fflush(out_);
        if (!options_.quiet) {
            std::fputs("btmagnet-cli: ", err_);
            std::fwrite(path.data(), 1, path.size(), err_);
            std::fputs(": out of memory\n", err_);
        }
    }
}

void OutputSink::Take(const std::string& path, OutputLines&& lines)
{
    if (!lines.inShard)
        return;
    if (summary_ != nullptr) {
        const RunSummary::Counted counted = summary_->Count(lines.converted, lines.link, path);
        // With --unique a duplicate loses its error line. JSON keeps its output line with the
        // first file's path added; the other formats print nothing for it.
        if (counted.duplicate && options_.unique) {
            lines.err.clear();
            if (options_.format == OutputFormat::Json)
                AddDuplicateOf(lines.out, counted.firstPath);
            else
                lines.out.clear();
        }
    }
    if (!lines.converted)
        ++failures_;
    // Standard output shares the screen with the progress line only when it is a terminal, so only
    // then is the line cleared first.
    if (outIsTerminal_ && !lines.out.empty())
        progress_.Clear();
    Write(lines.out, out_);
    if (!lines.err.empty())
        WriteError(lines.err);
    // The file is counted in the progress line after its lines are written, then the line is
    // redrawn.
    progress_.FileDone();
    progress_.Update();
}

void OutputSink::WriteError(const std::string& line)
{
    progress_.Clear();
    std::fflush(out_);  // a terminal shows both streams in the order of the files
    Write(line, err_);
}
