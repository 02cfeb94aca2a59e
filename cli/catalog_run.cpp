#include "cli/catalog_run.h"

#include <algorithm>
#include <functional>
#include <new>

#include "cli/file_input.h"
#include "torrent/facts_bytes.h"

namespace {

// Whether the facts say what the file holds, and not what went wrong reading it this time.
bool Storable(const LoadOutcome& outcome)
{
    switch (outcome.failure) {
    case LoadFailure::CannotOpen:
    case LoadFailure::NotRegularFile:
    case LoadFailure::ReadError:
    case LoadFailure::ChangedWhileRead:
    case LoadFailure::OutOfMemory:
        return false;
    default:
        return true;
    }
}

uint64_t PathHash(std::string_view path)
{
    return std::hash<std::string_view>{}(path);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

FactsReading ReadingFor(const CliOptions& options)
{
    return options.format == OutputFormat::Json ? FactsReading::Whole : FactsReading::WithoutFiles;
}

std::unique_ptr<FileResult> ConvertThroughCatalog(const FileToConvert& file, const CliOptions& options,
                                                  Catalog& catalog)
{
    if (file.standardInput || !options.shard.Holds(file.path))
        return ConvertToLines(file, options);
    const int64_t now = WallClockNs();  // before the identity: a change after it shows as new
    const std::optional<FileIdentity> before = IdentityAt(file.folderFd, file.name);
    if (!before)
        return ConvertToLines(file, options);  // no regular file: says why, or reads the FIFO
    std::string path(file.path);
    if (const std::optional<std::string> stored = catalog.TrustedFacts(path, *before)) {
        if (std::optional<TorrentFacts> facts = FactsFromBytes(*stored, ReadingFor(options))) {
            auto lines =
                std::make_unique<OutputLines>(LinesOf(ReportOf(path, std::move(*facts), options.report), options));
            lines->fromCatalog = true;
            return lines;
        }
    }
    FileReport report = ReportInput(file, options.report);
    if (report.outcome().failure == LoadFailure::OutOfMemory)
        throw std::bad_alloc();
    std::optional<CatalogEntry> entry;
    // A file changed a moment ago may still be being written: it is read again next time.
    if (Storable(report.outcome()) && !report.facts.IsRecentlyModified() &&
        IdentityAt(file.folderFd, file.name) == before)
        entry = CatalogEntry{path, *before, now, FactsToBytes(report.facts)};
    auto lines = std::make_unique<OutputLines>(LinesOf(std::move(report), options));
    lines->toStore = std::move(entry);
    return lines;
}

void CatalogSink::FolderEntered(const std::string& folder)
{
    // A folder outside the one walked now starts the walk of another input.
    if (root_.empty() || !StartsWith(folder, root_)) {
        root_ = folder;
        roots_.push_back(folder);
    }
    output_.FolderEntered(folder);
}

void CatalogSink::FolderUnreadable(const std::string& folder, int error)
{
    unreadable_.push_back(folder);
    output_.FolderUnreadable(folder, error);
}

void CatalogSink::FileDone(std::string path, std::unique_ptr<FileResult> result)
{
    if (auto* lines = dynamic_cast<OutputLines*>(result.get()); lines != nullptr && lines->inShard) {
        met_.push_back(PathHash(path));
        if (lines->toStore)
            catalog_.Store(std::move(*lines->toStore));
        else if (!lines->fromCatalog)
            catalog_.Forget(path);  // what it holds now is not known: no entry is better than an old one
    }
    output_.FileDone(std::move(path), std::move(result));
}

bool CatalogSink::Kept(std::string_view path) const
{
    if (!shard_.Holds(path) || std::binary_search(met_.begin(), met_.end(), PathHash(path)))
        return true;
    for (const std::string& folder : unreadable_)
        if (StartsWith(path, folder))
            return true;
    return false;
}

bool CatalogSink::Finish(bool walkedWhole)
{
    std::sort(met_.begin(), met_.end());
    if (walkedWhole)
        for (const std::string& root : roots_)
            catalog_.DropUnder(root, [this](std::string_view path) { return Kept(path); });
    return catalog_.Flush();
}
