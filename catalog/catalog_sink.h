#pragma once
// Passes every step of a batch on to the next sink, and keeps the catalog as the files come:
// stores what the files read give (CatalogNote), forgets a file whose entry could not be made,
// and at the end drops the entries under each folder walked that the walk no longer met.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/background_batch.h"
#include "catalog/catalog.h"

class CatalogSink : public BatchRelay {
public:
    // `inShare` tells the paths this run answers for (a shard's); the others' entries are kept.
    CatalogSink(BatchSink& next, Catalog& catalog, std::function<bool(std::string_view path)> inShare = {})
        : next_(next), catalog_(catalog), inShare_(std::move(inShare))
    {
    }

    void FolderEntered(const std::string& folder) override;
    void FolderUnreadable(const std::string& folder, int error) override;
    void KernelFolderSkipped(const std::string& folder) override { next_.KernelFolderSkipped(folder); }
    void FolderFilesDone(const std::string& folder) override { next_.FolderFilesDone(folder); }
    void FileBegun(const std::string& path) override { next_.FileBegun(path); }
    void FileDone(std::string path, std::unique_ptr<FileResult> result) override;
    void FileBegunAndDone(std::string path, std::unique_ptr<FileResult> result) override;
    void Idle() override { next_.Idle(); }

    // Writes what is left; with `walkedWhole` (the walks were not cut short) drops the entries
    // of the files no longer there. False on a catalog error.
    bool Finish(bool walkedWhole);
    // A background batch's end: the walks are whole when it was not stopped.
    void Finish(BatchEnd end) override { (void)Finish(end == BatchEnd::Ended); }
    // So that one deriving from it may add to the end.
    ~CatalogSink() override = default;
    CatalogSink(const CatalogSink&) = delete;
    CatalogSink& operator=(const CatalogSink&) = delete;

private:
    [[nodiscard]] bool Kept(std::string_view path) const;
    // Keeps what a file done gives the catalog.
    void Note(const std::string& path, FileResult* result);

    BatchSink& next_;
    Catalog& catalog_;
    const std::function<bool(std::string_view path)> inShare_;
    std::string root_;                     // the folder walked now, ending in "/"
    std::vector<std::string> roots_;       // every folder walked from the inputs
    std::vector<std::string> unreadable_;  // folders whose entries are kept: they may come back
    // The files met, by a 64-bit hash of their paths: 8 bytes a file, and a collision at worst
    // keeps an entry that should have gone. Sorted by Finish.
    std::vector<uint64_t> met_;
};
