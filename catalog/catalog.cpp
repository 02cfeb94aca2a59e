/*
 * Keeps, per file path, the file's identity and the time it was stored, with an opaque facts blob,
 * in one SQLite file that Open creates or checks. Lookups go through a pool of read-only
 * connections, each batching its lookups into long read transactions. Store and Forget queue
 * changes in pending_, and every kGroupSize of them are handed as a group to a writer thread. That
 * thread writes each group through db_ in one transaction. Flush waits until the queue is empty
 * and no group is mid-write, which DropUnder, ForEach and the destructor rely on; groups_,
 * readers_, error_ and the writer flags are shared under mutex_.
 */
#include "catalog/catalog.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// "BTMC": the application id that marks the file as a catalog.
constexpr int kApplicationId = 0x42544D43;
// A writer waits this long for another process's group before it gives up.
constexpr int kBusyTimeoutMs = 60'000;

// path is UNIQUE, which lets the writer replace a path's row with INSERT OR REPLACE and look rows
// up by path.
constexpr char kSchema[] =
    "CREATE TABLE files(path BLOB NOT NULL UNIQUE, device INTEGER NOT NULL, inode INTEGER NOT NULL,"
    " size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, ctime_ns INTEGER NOT NULL,"
    " stored_at_ns INTEGER NOT NULL, facts BLOB NOT NULL)";

// Closes a statement when it goes out of scope.
struct Statement {
    // Stays null when preparing fails, and callers check for that before use.
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql)
    {
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Bytes are bound as a blob, so paths compare byte by byte. SQLITE_STATIC keeps only the pointer,
// so the bytes must outlive the step and reset that use them.
void BindText(sqlite3_stmt* statement, int index, std::string_view bytes)
{
    sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

// A zero-length blob can come back as null, which gives the empty string.
std::string ColumnBytes(sqlite3_stmt* statement, int column)
{
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), static_cast<size_t>(size));
}

// Reads five consecutive columns from `first`: device, inode, size, mtime_ns, ctime_ns. Device and
// inode are stored as signed 64-bit values and cast back.
FileIdentity ColumnIdentity(sqlite3_stmt* statement, int first)
{
    return {static_cast<uint64_t>(sqlite3_column_int64(statement, first)),
            static_cast<uint64_t>(sqlite3_column_int64(statement, first + 1)),
            sqlite3_column_int64(statement, first + 2), sqlite3_column_int64(statement, first + 3),
            sqlite3_column_int64(statement, first + 4)};
}

sqlite3* OpenConnection(const std::string& file, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The open can leave a handle even when it fails, so it is closed here.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

// The integer a one-row query gives; nothing when it fails.
std::optional<int64_t> QueryInteger(sqlite3* db, const char* sql)
{
    Statement statement(db, sql);
    if (statement.handle == nullptr || sqlite3_step(statement.handle) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(statement.handle, 0);
}

// The last SQLite message of `db`, for an error line.
std::string Message(sqlite3* db)
{
    return sqlite3_errmsg(db);
}

// Why an opened file is no catalog this version reads; empty when it is one.
std::string CatalogFault(sqlite3* db)
{
    // The application id is checked first, so a foreign SQLite file is reported as such rather
    // than as damaged.
    const std::optional<int64_t> application = QueryInteger(db, "PRAGMA application_id");
    if (!application)
        return "not a catalog: " + Message(db);
    if (*application != kApplicationId)
        return "not a catalog (an SQLite database of another program)";
    const std::optional<int64_t> format = QueryInteger(db, "PRAGMA user_version");
    const std::optional<int64_t> tables =
        QueryInteger(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'files'");
    if (!format || !tables)
        return "damaged catalog: " + Message(db);
    if (*format > Catalog::kFormat)
        return "a catalog of a later format (" + std::to_string(*format) + "); this version reads format " +
               std::to_string(Catalog::kFormat);
    // Any other format, or a file without the files table, counts as damage.
    if (*format != Catalog::kFormat || *tables != 1)
        return "damaged catalog: format " + std::to_string(*format) + " without its table";
    return {};
}

// Whether `db` is a database with nothing in it: no table, no application id.
bool IsEmptyDatabase(sqlite3* db)
{
    // A failed query gives nullopt, which is not 0, so an unreadable database does not count as
    // empty.
    return QueryInteger(db, "SELECT count(*) FROM sqlite_schema") == 0 &&
           QueryInteger(db, "PRAGMA application_id") == 0;
}

}  // namespace

// An entry is trusted only when the identity matches and both mtime and ctime are older than the
// store time by more than the timestamp resolution. A change within the same timestamp granule as
// the store would leave the identity unchanged. With a store time of 1000 and a resolution of 10,
// a mtime of 989 is trusted and 990 is not.
bool IsTrusted(const FileIdentity& stored, int64_t storedAtNs, const FileIdentity& current)
{
    return stored == current && current.modifiedNs < storedAtNs - kTimestampResolutionNs &&
           current.changedNs < storedAtNs - kTimestampResolutionNs;
}

// Lookups a reader makes in one read transaction: each transaction of its own would take and
// drop the file's locks every time; a long one would keep a checkpoint from freeing the log.
constexpr int kLookupsPerReadTransaction = 4096;

// One read-only connection and its prepared lookup, used by one caller at a time between
// TakeReader and GiveBack.
struct Catalog::Reader {
    sqlite3* db = nullptr;
    sqlite3_stmt* lookup = nullptr;
    int lookupsLeft = 0;  // in the read transaction open, or 0: none open
    ~Reader()
    {
        sqlite3_finalize(lookup);
        sqlite3_close_v2(db);
    }
};

std::unique_ptr<Catalog> Catalog::Open(const std::string& file, std::string& error)
{
    struct stat status {};
    const bool exists = stat(file.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? "not a catalog (a folder)" : "not a catalog (not a regular file)";
        return nullptr;
    }
    // A missing or zero-byte file is opened with CREATE.
    const bool fresh = !exists || status.st_size == 0;
    sqlite3* db = OpenConnection(file, SQLITE_OPEN_READWRITE | (fresh ? SQLITE_OPEN_CREATE : 0));
    if (db == nullptr) {
        // errno can be 0 when SQLite fails without a system error, and EACCES is shown then.
        error = std::string("cannot open catalog: ") + std::strerror(errno != 0 ? errno : EACCES);
        return nullptr;
    }
    // The Catalog owns db_ from here, so every early return below closes it through the
    // destructor.
    std::unique_ptr<Catalog> catalog(new Catalog(file, db));
    // An empty database is made a catalog too: a run killed while making one leaves a file whose
    // log SQLite rolls back, on this first read, to no table at all.
    if ((fresh || IsEmptyDatabase(db)) && !catalog->MakeIfEmpty(error))
        return nullptr;
    if (std::string fault = CatalogFault(db); !fault.empty()) {
        error = std::move(fault);
        return nullptr;
    }
    // WAL is kept in the file once set; NORMAL synchronisation keeps the database whole through
    // a crash, though the last groups may go with a power loss.
    // A checkpoint every 64 MiB of log rather than 4: each one waits for the disk twice.
    if (!catalog->ExecWhileBusy("PRAGMA journal_mode = WAL") ||
        !catalog->ExecWhileBusy("PRAGMA synchronous = NORMAL") ||
        !catalog->ExecWhileBusy("PRAGMA wal_autocheckpoint = 16384")) {
        error = "cannot open catalog: " + catalog->Error();
        return nullptr;
    }
    return catalog;
}

bool Catalog::MakeIfEmpty(std::string& error)
{
    // Made in one transaction, after a look inside it: another process may have made it
    // first, and then its catalog is checked like any other.
    if (!ExecWhileBusy("BEGIN IMMEDIATE")) {
        error = "cannot open catalog: " + Error();
        return false;
    }
    // Under the write lock the emptiness is checked again. A database another process filled in
    // the meantime is just committed unchanged and checked by CatalogFault.
    if (IsEmptyDatabase(db_) &&
        !(Exec(kSchema) && Exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str()) &&
          Exec(("PRAGMA user_version = " + std::to_string(kFormat)).c_str()))) {
        error = "cannot make catalog: " + Error();
        return false;
    }
    if (!ExecWhileBusy("COMMIT")) {
        error = "cannot make catalog: " + Error();
        return false;
    }
    return true;
}

Catalog::Catalog(std::string file, sqlite3* db) : file_(std::move(file)), db_(db)
{
}

Catalog::~Catalog()
{
    // Hands over and waits for queued writes before the writer is told to close. It then exits
    // once groups_ is empty.
    Flush();
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        groupsChanged_.notify_all();
        writer_.join();
    }
    // Reader connections are closed before db_.
    readers_.clear();
    sqlite3_close_v2(db_);
}

bool Catalog::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // SQLite's own message is preferred, and NoteError keeps it only if no error came before.
    NoteError(message != nullptr ? message : Message(db_));
    sqlite3_free(message);
    return false;
}

bool Catalog::ExecWhileBusy(const char* sql)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    while (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The mask drops the extended result code, so every BUSY variant is retried, about every 5
        // ms until the deadline.
        if ((sqlite3_errcode(db_) & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            NoteError(Message(db_));  // the statement is not run again: a failed COMMIT would say another thing
            return false;
        }
        sqlite3_sleep(5);
    }
    return true;
}

void Catalog::NoteError(const std::string& what)
{
    std::lock_guard lock(mutex_);
    // The first error is the one kept and reported; later ones are dropped.
    if (error_.empty())
        error_ = what;
}

std::string Catalog::Error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

std::unique_ptr<Catalog::Reader> Catalog::TakeReader()
{
    {
        std::lock_guard lock(mutex_);
        if (!readers_.empty()) {
            std::unique_ptr<Reader> reader = std::move(readers_.back());
            readers_.pop_back();
            return reader;
        }
    }
    auto reader = std::make_unique<Reader>();
    // A pooled reader may still hold an open read transaction, and a new one starts with none.
    reader->db = OpenConnection(file_, SQLITE_OPEN_READONLY);
    // Pages read through a mapping, not copied by read(): a warm run reads every entry.
    if (reader->db == nullptr ||
        sqlite3_exec(reader->db, "PRAGMA mmap_size = 1099511627776", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(
            reader->db, "SELECT device, inode, size, mtime_ns, ctime_ns, stored_at_ns, facts FROM files WHERE path = ?",
            -1, SQLITE_PREPARE_PERSISTENT, &reader->lookup, nullptr) != SQLITE_OK) {
        // On failure the Reader's destructor finalizes and closes whatever was made.
        NoteError(reader->db != nullptr ? Message(reader->db) : "cannot open catalog");
        return nullptr;
    }
    return reader;
}

void Catalog::GiveBack(std::unique_ptr<Reader> reader)
{
    std::lock_guard lock(mutex_);
    readers_.push_back(std::move(reader));
}

std::optional<std::string> Catalog::TrustedFacts(std::string_view path, const FileIdentity& identity)
{
    std::unique_ptr<Reader> reader = TakeReader();
    if (reader == nullptr)
        return std::nullopt;
    // If BEGIN fails, lookupsLeft stays 0 and this lookup runs in autocommit.
    if (reader->lookupsLeft == 0 && sqlite3_exec(reader->db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        reader->lookupsLeft = kLookupsPerReadTransaction;
    sqlite3_stmt* lookup = reader->lookup;
    BindText(lookup, 1, path);
    std::optional<std::string> facts;
    const int step = sqlite3_step(lookup);
    // A row that is not trusted gives nullopt, the same as no row.
    if (step == SQLITE_ROW) {
        if (IsTrusted(ColumnIdentity(lookup, 0), sqlite3_column_int64(lookup, 5), identity))
            facts = ColumnBytes(lookup, 6);
    } else if (step != SQLITE_DONE) {
        NoteError(Message(reader->db));
    }
    // Reset and cleared so the statement neither holds the read nor keeps the pointer to `path`.
    sqlite3_reset(lookup);
    sqlite3_clear_bindings(lookup);
    // Every kLookupsPerReadTransaction lookups the transaction commits. Until then this reader
    // does not see rows committed after its first lookup.
    if (reader->lookupsLeft > 0 && --reader->lookupsLeft == 0)
        sqlite3_exec(reader->db, "COMMIT", nullptr, nullptr, nullptr);
    GiveBack(std::move(reader));
    return facts;
}

void Catalog::Store(CatalogEntry entry)
{
    // The path is copied before `entry` is moved.
    std::string path = entry.path;
    // pending_ is touched without the lock, so Store, Forget and Flush must not run at the same
    // time on several threads.
    pending_.push_back({std::move(entry), std::move(path)});
    if (pending_.size() >= kGroupSize)
        HandOver();
}

void Catalog::Forget(std::string path)
{
    pending_.push_back({std::nullopt, std::move(path)});
    if (pending_.size() >= kGroupSize)
        HandOver();
}

void Catalog::HandOver()
{
    if (pending_.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        groups_.push_back(std::move(pending_));
        // The writer thread starts with the first group handed over.
        if (!writer_.joinable())
            writer_ = std::thread([this] { WriteGroups(); });
    }
    // The moved-from vector is cleared to leave it in a known empty state.
    pending_.clear();
    groupsChanged_.notify_all();
}

void Catalog::WriteGroups()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        groupsChanged_.wait(lock, [this] { return closing_ || !groups_.empty(); });
        // On closing, queued groups are still written first; the thread ends only when none are
        // left.
        if (groups_.empty())
            return;  // closing, with everything written
        std::vector<Change> changes = std::move(groups_.front());
        groups_.pop_front();
        // writing_ covers a group already taken off the queue, so Flush does not return before it
        // commits.
        writing_ = true;
        lock.unlock();
        WriteGroup(changes);
        lock.lock();
        writing_ = false;
        groupsChanged_.notify_all();
    }
}

bool Catalog::Flush()
{
    HandOver();
    std::unique_lock lock(mutex_);
    groupsChanged_.wait(lock, [this] { return groups_.empty() && !writing_; });
    // The result reflects any error noted since the catalog was opened, not only in this flush.
    return error_.empty();
}

void Catalog::WriteGroup(std::vector<Change>& changes)
{
    // If BEGIN fails, the group is dropped and the error recorded by Exec stands.
    if (!Exec("BEGIN IMMEDIATE"))
        return;
    Statement insert(db_,
                     "INSERT OR REPLACE INTO files(path, device, inode, size, mtime_ns, ctime_ns, stored_at_ns, facts)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Statement remove(db_, "DELETE FROM files WHERE path = ?");
    bool written = insert.handle != nullptr && remove.handle != nullptr;
    for (size_t i = 0; written && i < changes.size(); ++i) {
        const Change& change = changes[i];
        sqlite3_stmt* statement = change.entry ? insert.handle : remove.handle;
        BindText(statement, 1, change.path);
        if (change.entry) {
            const FileIdentity& identity = change.entry->identity;
            sqlite3_bind_int64(statement, 2, static_cast<int64_t>(identity.device));
            sqlite3_bind_int64(statement, 3, static_cast<int64_t>(identity.inode));
            sqlite3_bind_int64(statement, 4, identity.size);
            sqlite3_bind_int64(statement, 5, identity.modifiedNs);
            sqlite3_bind_int64(statement, 6, identity.changedNs);
            sqlite3_bind_int64(statement, 7, change.entry->storedAtNs);
            BindText(statement, 8, change.entry->facts);
        }
        // The first failing step stops the loop, and the whole group is rolled back.
        written = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
    }
    if (!written) {
        NoteError(Message(db_));
        Exec("ROLLBACK");
        return;
    }
    Exec("COMMIT");
}

bool Catalog::DropUnder(std::string_view folder, const std::function<bool(std::string_view path)>& met)
{
    // Flushing first makes the table hold every queued change before it is read.
    if (!Flush())
        return false;
    // A folder not ending in '/' drops nothing and succeeds.
    if (folder.empty() || folder.back() != '/')
        return true;
    // The paths from "folder/" up to "folder0": '0' is the byte after '/'.
    std::string end(folder);
    // For "/a/b/" the range is "/a/b/" up to "/a/b0". It takes "/a/b/x" but not "/a/bc", because
    // 'c' sorts after '0'.
    end.back() = '0';
    std::vector<std::string> gone;
    {
        Statement select(db_, "SELECT path FROM files WHERE path >= ? AND path < ?");
        if (select.handle == nullptr) {
            NoteError(Message(db_));
            return false;
        }
        BindText(select.handle, 1, folder);
        BindText(select.handle, 2, end);
        int step;
        while ((step = sqlite3_step(select.handle)) == SQLITE_ROW) {
            std::string path = ColumnBytes(select.handle, 0);
            if (!met(path))
                gone.push_back(std::move(path));
        }
        if (step != SQLITE_DONE) {
            NoteError(Message(db_));
            return false;
        }
    }
    // Doomed paths are collected first and forgotten only after the select is finalized. Forget
    // can hand a group to the writer, which then writes through db_.
    for (std::string& path : gone)
        Forget(std::move(path));
    return Flush();
}

bool Catalog::ForEach(const std::function<void(CatalogEntry&& entry)>& each)
{
    // Queued writes are flushed first, so every entry comes in path order including ones just
    // stored.
    if (!Flush())
        return false;
    Statement select(
        db_, "SELECT path, device, inode, size, mtime_ns, ctime_ns, stored_at_ns, facts FROM files ORDER BY path");
    if (select.handle == nullptr) {
        NoteError(Message(db_));
        return false;
    }
    int step;
    while ((step = sqlite3_step(select.handle)) == SQLITE_ROW)
        each({ColumnBytes(select.handle, 0), ColumnIdentity(select.handle, 1), sqlite3_column_int64(select.handle, 6),
              ColumnBytes(select.handle, 7)});
    if (step != SQLITE_DONE) {
        NoteError(Message(db_));
        return false;
    }
    return true;
}
