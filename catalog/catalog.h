#pragma once
// The catalog: an SQLite database that keeps, per file path, the file's identity when its facts
// were taken and those facts as bytes (torrent/load/facts_bytes.h), so that a later run prints a file
// whose identity has not changed without opening it. No Qt, no command line: the window can keep
// one as its cache too.
//
// The database runs in WAL mode with a busy timeout, so that several processes share one
// catalog, each reading while another writes; entries are written in groups, one transaction
// each, so that a run killed at any moment leaves every group before it and nothing of the
// rest. The file carries an application id, so that another SQLite database is refused rather
// than changed, and its format in user_version.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "catalog/file_identity.h"

struct sqlite3;
struct sqlite3_stmt;

// One file as the catalog holds it.
struct CatalogEntry {
    std::string path;  // file-system bytes, as given or as the walk made it
    FileIdentity identity;
    int64_t storedAtNs = 0;  // the wall clock just before the identity was taken
    std::string facts;       // FactsToBytes
};

// The coarsest timestamp resolution trusted: FAT keeps modification times in 2 s steps.
inline constexpr int64_t kTimestampResolutionNs = 2'000'000'000;

// Whether `current`, the identity a file has now, shows that its facts stored at `storedAtNs`
// with `stored` still hold: the same identity, and both of its times older than the storing by
// more than the resolution (otherwise a write in the same tick as the storing, or just after it,
// could have left every field as it was).
[[nodiscard]] bool IsTrusted(const FileIdentity& stored, int64_t storedAtNs, const FileIdentity& current);

class Catalog final {
public:
    static constexpr int kFormat = 1;

    // Opens the catalog `file`, making it when there is no such file or it is empty. Nothing,
    // with `error` saying why, for a file that is no catalog (another SQLite database, a text
    // file, a damaged database), a catalog of a later format, or a file that cannot be opened;
    // such a file is left as it is.
    [[nodiscard]] static std::unique_ptr<Catalog> Open(const std::string& file, std::string& error);
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // The facts' bytes of `path` when its entry has this identity and can be trusted
    // (IsTrusted). Safe on any thread, beside the writer's calls; each call reads through a
    // connection that no other call uses meanwhile.
    [[nodiscard]] std::optional<std::string> TrustedFacts(std::string_view path, const FileIdentity& identity);

    // The writer's calls, from one thread at a time. An entry stored or forgotten is written
    // with its group (a transaction of up to kGroupSize changes), or by Flush. Groups are
    // written on a thread of the catalog's own, so that the caller does not wait for the disk.
    void Store(CatalogEntry entry);
    void Forget(std::string path);
    // Writes the changes not written yet and waits until they are; false on an error (Error).
    bool Flush();
    // Removes the entries whose paths begin with `folder` (which ends in "/") and that `met`
    // turns down. Flushes first.
    bool DropUnder(std::string_view folder, const std::function<bool(std::string_view path)>& met);

    // Every entry, in the byte order of the paths, once the changes are written; false on an
    // error.
    bool ForEach(const std::function<void(CatalogEntry&& entry)>& each);

    // The first error met by any call, with the database's words; empty while none.
    [[nodiscard]] std::string Error() const;

private:
    static constexpr size_t kGroupSize = 1000;
    struct Reader;
    struct Change {
        std::optional<CatalogEntry> entry;  // stored; nothing: `path` forgotten
        std::string path;
    };

    Catalog(std::string file, sqlite3* db);
    bool Exec(const char* sql);
    // Exec for opening: SQLite answers "locked" at once, without waiting, where another process
    // is making or opening the same catalog (switching it to WAL, recovering its log): tried
    // again until the busy timeout.
    bool ExecWhileBusy(const char* sql);
    // Gives an empty database the catalog's table and marks; false with `error` set when it cannot.
    bool MakeIfEmpty(std::string& error);
    // Hands the pending changes to the writing thread (started on the first group).
    void HandOver();
    void WriteGroups();
    void WriteGroup(std::vector<Change>& changes);
    void NoteError(const std::string& what);
    std::unique_ptr<Reader> TakeReader();
    void GiveBack(std::unique_ptr<Reader> reader);

    const std::string file_;
    sqlite3* db_;  // the writer's connection
    std::vector<Change> pending_;
    mutable std::mutex mutex_;  // guards readers_, error_ and the groups handed over
    std::vector<std::unique_ptr<Reader>> readers_;
    std::string error_;
    // The groups for the writing thread, which alone uses db_ while it has any or writes one.
    std::deque<std::vector<Change>> groups_;
    bool writing_ = false;
    bool closing_ = false;
    std::condition_variable groupsChanged_;
    std::thread writer_;
};
