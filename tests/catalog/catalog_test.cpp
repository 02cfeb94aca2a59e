// The catalog as a library: when a stored identity is trusted, what it keeps and drops, and
// which files it refuses to open as a catalog, leaving them as they are.
#include "catalog/catalog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/walk/temp_tree.h"

namespace {

// All times are in nanoseconds; the storing time is 1000 seconds.
constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kStoredAt = 1'000 * kSecond;
// The last two values lie 10 s and 5 s before kStoredAt, far enough back that the unchanged
// identity is trusted in the first test.
const FileIdentity kIdentity{7, 42, 1234, kStoredAt - 10 * kSecond, kStoredAt - 5 * kSecond};

// Every entry is stored at kStoredAt, the time the trust rule compares the file's times against.
CatalogEntry Entry(std::string path, std::string facts, FileIdentity identity = kIdentity)
{
    return {std::move(path), identity, kStoredAt, std::move(facts)};
}

// A folder yields a fixed marker, so the before-and-after comparison in the refusal test also
// works for the folder case.
std::string FileBytes(const std::string& path)
{
    if (std::filesystem::is_directory(path))
        return "a folder";
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The paths come in the order ForEach yields them. A false return from ForEach is recorded as a
// failure rather than stopping the test.
std::vector<std::string> Paths(Catalog& catalog)
{
    std::vector<std::string> paths;
    EXPECT_TRUE(catalog.ForEach([&paths](CatalogEntry&& entry) { paths.push_back(entry.path); }));
    return paths;
}

// Runs `sql` on the SQLite database `file` (made when missing).
void RunSql(const std::string& file, const std::string& sql)
{
    // sqlite3_open creates the file when it is missing. The ASSERT returns from this helper only,
    // not from the calling test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(Catalog, AnIdentityIsTrustedOnlyWhenEqualAndOlderThanTheStoringByMoreThanTheResolution)
{
    struct Case {
        const char* what;
        void (*change)(FileIdentity&);
        // When stored is false, the stored identity stays kIdentity while the current one differs.
        // When it is true, both are equal, so only the times decide.
        bool stored;  // the stored identity changed the same way: the file looks as it was
        bool trusted;
    };
    const Case cases[] = {
        {"unchanged", [](FileIdentity&) {}, true, true},
        {"another device", [](FileIdentity& id) { ++id.device; }, false, false},
        {"another inode", [](FileIdentity& id) { ++id.inode; }, false, false},
        {"another size", [](FileIdentity& id) { --id.size; }, false, false},
        {"another modification time", [](FileIdentity& id) { ++id.modifiedNs; }, false, false},
        {"another status-change time", [](FileIdentity& id) { ++id.changedNs; }, false, false},
        {"modified within the resolution before the storing",
         [](FileIdentity& id) { id.modifiedNs = kStoredAt - kTimestampResolutionNs; }, true, false},
        {"changed within the resolution before the storing",
         [](FileIdentity& id) { id.changedNs = kStoredAt - kTimestampResolutionNs; }, true, false},
        {"changed after the storing", [](FileIdentity& id) { id.changedNs = kStoredAt + 1; }, true, false},
        {"both just older than the resolution",
         [](FileIdentity& id) { id.modifiedNs = id.changedNs = kStoredAt - kTimestampResolutionNs - 1; }, true, true},
    };
    for (const Case& c : cases) {
        FileIdentity current = kIdentity;
        c.change(current);
        // For example, "changed after the storing" has equal identities with changedNs at
        // kStoredAt + 1. The stored identity is still refused, because the file changed after the
        // facts were taken.
        EXPECT_EQ(IsTrusted(c.stored ? current : kIdentity, kStoredAt, current), c.trusted) << c.what;
    }
}

TEST(Catalog, KeepsEntriesAcrossOpeningsAndDropsThoseOfAFolderNotMet)
{
    TempTree tree;
    const std::string file = tree.Path("c.catalog");
    std::string error;
    {
        auto catalog = Catalog::Open(file, error);
        ASSERT_NE(catalog, nullptr) << error;
        for (const char* path : {"r/a.torrent", "r/sub/b.torrent", "r0/c.torrent", "r/x.torrent", "q.torrent"})
            catalog->Store(Entry(path, std::string("facts of ") + path));
        // The second Store for r/x.torrent replaces the first, as the read after reopening shows.
        catalog->Store(Entry("r/x.torrent", "new facts"));  // the later entry wins
        FileIdentity other = kIdentity;
        other.inode = 43;
        catalog->Store(Entry("r/y.torrent", "y", other));
        catalog->Forget("r/y.torrent");
    }  // written when closed
    // The entries read here were written by the catalog closed above, so they show persistence
    // across openings.
    auto catalog = Catalog::Open(file, error);
    ASSERT_NE(catalog, nullptr) << error;
    EXPECT_EQ(catalog->TrustedFacts("r/x.torrent", kIdentity), "new facts");
    EXPECT_EQ(catalog->TrustedFacts("r/a.torrent", kIdentity), "facts of r/a.torrent");
    FileIdentity touched = kIdentity;
    // This changedNs differs from the stored one, so the identities are unequal and no facts are
    // returned.
    touched.changedNs = kStoredAt - kSecond;
    EXPECT_EQ(catalog->TrustedFacts("r/a.torrent", touched), std::nullopt);
    EXPECT_EQ(catalog->TrustedFacts("r/y.torrent", kIdentity), std::nullopt);
    EXPECT_EQ(catalog->TrustedFacts("r/none.torrent", kIdentity), std::nullopt);

    // Under "r/" only: "r0/" shares the bytes "r" but is another folder.
    ASSERT_TRUE(catalog->DropUnder("r/", [](std::string_view path) { return path == "r/x.torrent"; }));
    // Under r/, only r/x.torrent passes the predicate and is kept; r/a and r/sub/b are dropped.
    // q.torrent and r0/c.torrent lie outside r/ and stay.
    EXPECT_EQ(Paths(*catalog), (std::vector<std::string>{"q.torrent", "r/x.torrent", "r0/c.torrent"}));
    EXPECT_EQ(catalog->Error(), "");
}

TEST(Catalog, TwoCatalogsOnOneFileSeeEachOthersGroups)
{
    TempTree tree;
    const std::string file = tree.Path("c.catalog");
    std::string error;
    auto first = Catalog::Open(file, error);
    // Both catalogs are open on the file at once. After both Flush calls each one reads the
    // other's entry, so a flush must make stored entries visible to other openings.
    auto second = Catalog::Open(file, error);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->Store(Entry("a", "from the first"));
    second->Store(Entry("b", "from the second"));
    ASSERT_TRUE(first->Flush());
    ASSERT_TRUE(second->Flush());
    EXPECT_EQ(second->TrustedFacts("a", kIdentity), "from the first");
    EXPECT_EQ(first->TrustedFacts("b", kIdentity), "from the second");
}

TEST(Catalog, RefusesAFileThatIsNoCatalogOfThisFormatAndLeavesItAsItIs)
{
    TempTree tree;
    const std::string catalogFile = tree.Path("good.catalog");
    {
        std::string error;
        auto catalog = Catalog::Open(catalogFile, error);
        ASSERT_NE(catalog, nullptr) << error;
        // 2000 entries with 100-byte facts spread over many pages, so the half cut below removes
        // pages that hold rows.
        for (int i = 0; i < 2000; ++i)
            catalog->Store(Entry("path " + std::to_string(i), std::string(100, 'f')));
    }
    const std::string catalogBytes = FileBytes(catalogFile);

    tree.File("text", "a list of links\n");
    RunSql(tree.Path("other.db"), "CREATE TABLE t(x); INSERT INTO t VALUES (1)");
    tree.File("later.catalog", catalogBytes);
    // A copy of a real catalog with user_version raised to 2 stands for a later format.
    RunSql(tree.Path("later.catalog"), "PRAGMA user_version = 2");
    // The header's first bytes overwritten; the second half of the pages gone.
    tree.File("header.catalog", "garbage, not a header" + catalogBytes.substr(21));
    tree.File("cut.catalog", catalogBytes.substr(0, catalogBytes.size() / 2));
    tree.Folder("folder");
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"text", "not a catalog: file is not a database"},
        {"other.db", "not a catalog (an SQLite database of another program)"},
        {"later.catalog", "a catalog of a later format (2); this version reads format 1"},
        {"header.catalog", "not a catalog: file is not a database"},
        {"folder", "not a catalog (a folder)"},
    };
    for (const auto& c : cases) {
        const std::string file = tree.Path(c.name);
        const std::string before = FileBytes(file);
        std::string error;
        EXPECT_EQ(Catalog::Open(file, error), nullptr) << c.name;
        EXPECT_EQ(error, c.says) << c.name;
        // Each refused file must be byte-for-byte unchanged after the failed open.
        EXPECT_EQ(FileBytes(file), before) << c.name;
    }

    // Cut short behind its schema, a catalog opens, and the first read of a lost page says so.
    std::string error;
    auto cut = Catalog::Open(tree.Path("cut.catalog"), error);
    // Depending on where the cut falls, the open either succeeds and a later read fails, or the
    // open itself is refused; either way an error must be reported.
    if (cut != nullptr) {
        EXPECT_FALSE(cut->ForEach([](CatalogEntry&&) {}));
        EXPECT_NE(cut->Error().find("malformed"), std::string::npos) << cut->Error();
    } else {
        EXPECT_NE(error, "");
    }
}

}  // namespace

namespace {

// A process that dies while making a catalog leaves pages of it beside a log that rolls them
// back: the next opening finds an empty database and makes the catalog there.
TEST(Catalog, OpensTheFileOfARunKilledWhileMakingIt)
{
    TempTree tree;
    const std::string file = tree.Path("c.catalog");
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // A cache of two pages spills the transaction's pages into the file before its end.
        sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN IMMEDIATE; CREATE TABLE files(x);", nullptr, nullptr, nullptr);
        // 50 rows of 10000 bytes are far more than a two-page cache holds, so pages reach the file
        // while the transaction is still open.
        for (int i = 0; i < 50; ++i)
            sqlite3_exec(db, "INSERT INTO files VALUES (zeroblob(10000))", nullptr, nullptr, nullptr);
        // _exit ends the child without committing or closing the database, leaving the journal
        // beside a partly written file.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // These two checks confirm that the half-made state was actually produced, so the test is not
    // passing on an empty directory.
    ASSERT_GT(std::filesystem::file_size(file), 0U);
    ASSERT_TRUE(std::filesystem::exists(file + "-journal"));

    std::string error;
    auto catalog = Catalog::Open(file, error);
    ASSERT_NE(catalog, nullptr) << error;
    catalog->Store(Entry("a", "facts"));
    // Closing the catalog writes the entry; the reopening then shows "a" as the only entry, with
    // nothing left from the killed run.
    catalog.reset();
    catalog = Catalog::Open(file, error);
    ASSERT_NE(catalog, nullptr) << error;
    EXPECT_EQ(Paths(*catalog), std::vector<std::string>{"a"});
}

}  // namespace
