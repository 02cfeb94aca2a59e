#pragma once
// The command line's side of the batch: what each file gives standard output and standard
// error, made on the thread that converts it, and the sink that writes it in the walk's order.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "batch/batch.h"
#include "catalog/catalog.h"
#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"

// What one file gives the program's output.
struct OutputLines final : FileResult {
    std::string out;   // for standard output
    std::string err;   // for standard error
    std::string link;  // when it converted
    bool converted = true;
    bool inShard = true;  // false: another process's share (--shard), which this run leaves out
    // With --catalog: the file's entry, read from the file just now and still as it was, to store.
    std::optional<CatalogEntry> toStore;
    bool fromCatalog = false;  // made from the catalog's entry, without opening the file
};

// The lines of a file's report with the options.
[[nodiscard]] OutputLines LinesOf(FileReport&& report, const CliOptions& options);

// Loads the file (ReportInput) and makes its lines; a file of another shard is not loaded.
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
    void WriteError(const std::string& line);

    const CliOptions& options_;
    RunSummary* summary_;
    std::FILE* out_;
    std::FILE* err_;
    ProgressLine progress_;
    bool outIsTerminal_;
    uint64_t failures_ = 0;
};
