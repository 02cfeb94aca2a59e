#pragma once
// One file of a batch read through the catalog: its identity is taken before it is opened; the
// stored facts stand in for the file while that identity is the stored one (and can be trusted),
// and facts just read are stored only when they say what the file holds and the file did not
// move while it was read. Both programs' batches read their files this way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "catalog/catalog.h"
#include "torrent/load/torrent_facts.h"

// What a converted file tells the catalog's sink (CatalogSink); the caller's result derives from it.
struct CatalogNote : FileResult {
    bool inShard = true;  // false: another process's share, which this run leaves out
    // The file's entry, read from the file just now and still as it was, to store.
    std::optional<CatalogEntry> toStore;
    bool fromCatalog = false;  // made from the catalog's entry, without opening the file
};

class CatalogRead final {
public:
    // Takes the file's identity (the clock first: a change after it shows as new).
    explicit CatalogRead(const FileToConvert& file);

    // Whether the catalog can stand in for the file: a regular file (not standard input, a
    // FIFO, or something that cannot be looked up).
    [[nodiscard]] bool Applies() const { return before_.has_value(); }
    // The stored facts' bytes when the file's entry still holds.
    [[nodiscard]] std::optional<std::string> StoredFacts(Catalog& catalog) const;
    // The entry to store for `facts` just read from the file: nothing when they tell what went
    // wrong this time rather than what the file holds (it could not be opened or read, memory
    // ran out), when the file was modified a moment ago (it may still be being written), or when
    // its identity moved while it was read.
    [[nodiscard]] std::optional<CatalogEntry> EntryFor(const TorrentFacts& facts) const;

private:
    const FileToConvert& file_;
    const int64_t now_;
    const std::optional<FileIdentity> before_;
};
