/*
 * Decides whether the catalog's facts may replace reading a file, and what to store once it is
 * read: the identity taken at construction serves the lookup and is compared again after the read.
 */
#include "catalog/catalog_read.h"

#include "torrent/load/facts_bytes.h"
#include "torrent/outcome/load_failure.h"

namespace {

// Whether the outcome says what the file holds, and not what went wrong reading it this time.
bool Storable(const LoadOutcome& outcome)
{
    // These failures describe this attempt only; every other outcome, success included, describes
    // the file and is stored.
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

}  // namespace

// Members initialize in declaration order, so now_ is taken before before_.
CatalogRead::CatalogRead(const FileToConvert& file)
    : file_(file), now_(WallClockNs()),
      before_(file.standardInput ? std::nullopt : IdentityAt(file.folderFd, file.name))
{
}

std::optional<std::string> CatalogRead::StoredFacts(Catalog& catalog) const
{
    if (!before_)
        return std::nullopt;
    return catalog.TrustedFacts(file_.path, *before_);
}

std::optional<CatalogEntry> CatalogRead::EntryFor(const TorrentFacts& facts) const
{
    if (!before_ || !Storable(facts.outcome) || facts.IsRecentlyModified() ||
        IdentityAt(file_.folderFd, file_.name) != before_)
        return std::nullopt;
    return CatalogEntry{std::string(file_.path), *before_, now_, FactsToBytes(facts)};
}
