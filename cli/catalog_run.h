#pragma once
// A run with --catalog: each file's identity is looked up before it is opened; a file whose
// entry still holds is printed from the catalog, any other is converted as without the catalog
// and stored. The output is the same either way: only the work differs.

#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "catalog/catalog.h"
#include "cli/batch_output.h"
#include "cli/command_line.h"
#include "torrent/facts_bytes.h"

// What of the stored facts the output needs: the content's files for JSON only.
[[nodiscard]] FactsReading ReadingFor(const CliOptions& options);

// ConvertToLines through the catalog: the stored facts when the file's identity is the one they
// were stored with (and can be trusted), else the file converted, with the entry to store when
// its identity did not move while it was read. Standard input, FIFOs and files of another shard
// go past the catalog. Safe on any thread.
[[nodiscard]] std::unique_ptr<FileResult> ConvertThroughCatalog(const FileToConvert& file, const CliOptions& options,
                                                                Catalog& catalog);

// Passes every step on to the output's sink, and keeps the catalog: stores what the files
// converted give, forgets a file that changed while it was read, and at the end drops the
// entries under each folder walked that the walk no longer met.
class CatalogSink final : public BatchSink {
public:
    CatalogSink(BatchSink& output, Catalog& catalog, const Shard& shard)
        : output_(output), catalog_(catalog), shard_(shard)
    {
    }

    void FolderEntered(const std::string& folder) override;
    void FolderUnreadable(const std::string& folder, int error) override;
    void KernelFolderSkipped(const std::string& folder) override { output_.KernelFolderSkipped(folder); }
    void FolderFilesDone(const std::string& folder) override { output_.FolderFilesDone(folder); }
    void FileBegun(const std::string& path) override { output_.FileBegun(path); }
    void FileDone(std::string path, std::unique_ptr<FileResult> result) override;
    void Idle() override { output_.Idle(); }

    // Writes what is left; with `walkedWhole` (the walks were not cut short) drops the entries
    // of the files no longer there. False on a catalog error.
    bool Finish(bool walkedWhole);

private:
    [[nodiscard]] bool Kept(std::string_view path) const;

    BatchSink& output_;
    Catalog& catalog_;
    const Shard& shard_;
    std::string root_;                     // the folder walked now, ending in "/"
    std::vector<std::string> roots_;       // every folder walked from the inputs
    std::vector<std::string> unreadable_;  // folders whose entries are kept: they may come back
    // The files met, by a 64-bit hash of their paths: 8 bytes a file, and a collision at worst
    // keeps an entry that should have gone. Sorted by Finish.
    std::vector<uint64_t> met_;
};
