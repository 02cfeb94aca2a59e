#pragma once
// The command line's side of the batch: what each file gives standard output and standard
// error, made on the thread that converts it, and the sink that writes it in the walk's order.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "batch/batch.h"
#include "cli/command_line.h"
#include "cli/file_lines.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"
#include "report/file_report.h"

struct ArchiveToRead;

// Loads the file (ReportInput) and makes its lines; a file of another shard is not loaded. With
// --archives, an archive gives an ArchiveToRead (cli/archive_input.h) instead, whose members
// the sink converts when its turn comes; an archive is in a shard, or not, as a whole.
// Throws std::bad_alloc when the file ran out of memory, so that the batch converts it again
// alone, or hands it back null.
[[nodiscard]] std::unique_ptr<FileResult> ConvertToLines(const FileToConvert& file, const CliOptions& options);

// Writes each file's lines to `out` and `err` as it comes, says which folders cannot be read,
// keeps the progress line (on a terminal's standard error) out of their way and counts what
// failed. With `summary` (for the summary line or --unique) it counts each file there, in the
// order of the output, and leaves out the lines of a duplicate with --unique (in JSON, its
// line says which file it copies). With --verbose it notes the kernel folders not searched. A
// file handed back without lines ran out of memory: it gets the lines of that failure. Files and
// folders of another shard give nothing.
class OutputSink final : public BatchSink {
public:
    OutputSink(const CliOptions& options, RunSummary* summary, std::FILE* out, std::FILE* err);

    void FolderEntered(const std::string& folder) override;
    void FolderUnreadable(const std::string& folder, int error) override;
    void KernelFolderSkipped(const std::string& folder) override;
    void FileDone(std::string path, std::unique_ptr<FileResult> result) override;
    void Idle() override { progress_.Update(); }

    // Takes the progress line off the screen.
    void Done() { progress_.Clear(); }
    [[nodiscard]] bool AnyFailed() const { return failures_ > 0; }

private:
    void Take(const std::string& path, OutputLines&& lines);
    // Converts and writes the members of an archive whose turn has come.
    void TakeArchive(const std::string& path, ArchiveToRead& archive);
    void WriteError(const std::string& line);

    const CliOptions& options_;
    RunSummary* summary_;
    std::FILE* out_;
    std::FILE* err_;
    ProgressLine progress_;
    bool outIsTerminal_;
    uint64_t failures_ = 0;
};
