// The window's cache through the real window, headless: a batch over files seen before shows
// what a batch without the cache shows, cell, tooltip and summary alike, and reads only the files
// that changed; a cache it cannot use is set aside and the batch goes on.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QTextDocument>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "app/toolkit/caption_button.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/list_view.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "app/workflow/batch_cache.h"
#include "catalog/catalog.h"
#include "tests/app/qt_test_support.h"
#include "tests/walk/temp_tree.h"

namespace {

// Long enough after a file's last change that its cache entry is trusted.
void WaitPastTheResolution()
{
    std::this_thread::sleep_for(std::chrono::nanoseconds(kTimestampResolutionNs + 100'000'000));
}

// Files of every kind a row can show: loaded, a copy, warned of, failed, a stub, a GBK name, a
// subfolder's.
void WriteMixedTree(const TempTree& tree)
{
    const std::string pieces = "12:piece lengthi16384e6:pieces20:" + std::string(20, 'x');
    const std::string cut = TorrentBytes("cut");
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File("b copy.torrent", TorrentBytes("alpha"));
    tree.File("c private.torrent", "d4:infod6:lengthi1e4:name7:private" + pieces + "7:privatei1eee");
    tree.File("d passkey.torrent", "d8:announce42:http://tracker.example/announce?passkey=ab4:infod6:lengthi1e4:"
                                   "name7:passkey" +
                                       pieces + "ee");
    tree.File("e unsorted.torrent", "d4:infod4:name1:n6:lengthi1e" + pieces + "ee");
    tree.File("f cut.torrent", cut.substr(0, cut.size() - 1));
    tree.File("g failed.torrent", "not bencode");
    tree.File("h stub.torrent", "d11:magnet-infod12:display-name4:stub9:info_hash20:" + std::string(20, 'A') + "ee");
    tree.File("\xbc\xcd\xc2\xbc\xc6\xac.torrent", TorrentBytes("gbk"));  // 纪录片.torrent in GBK
    tree.File("sub/z.torrent", TorrentBytes("zeta"));
}

// Each cache entry's path and the moment it was stored: an entry stored again was read again.
std::map<std::string, int64_t> StoredAt(const std::string& cacheFile)
{
    std::map<std::string, int64_t> stored;
    std::string error;
    const std::unique_ptr<Catalog> catalog = Catalog::Open(cacheFile, error);
    EXPECT_NE(catalog, nullptr) << error;
    if (catalog != nullptr)
        catalog->ForEach([&stored](CatalogEntry&& entry) { stored[entry.path] = entry.storedAtNs; });
    return stored;
}

// Runs an SQL statement on a database file, made when missing.
void Sql(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The names in `folder` that begin with `prefix`.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

class WindowCacheTest : public ShownWindow {
protected:
    // A batch of the batch button over the tree, by commands made for it alone (as a new start
    // of the tool would), through the cache `cacheFile` or none: what the window shows after it.
    std::vector<QString> Batch(const std::string& cacheFile)
    {
        auto* commands = new ConversionCommands(window, ConvertFile, 2, cacheFile);
        MessageBox::SetNextAnswer();
        FolderBrowser::SetNextAnswer(PathFromBytes(QByteArray::fromStdString(tree.Root())));
        QTest::mouseClick(window->BatchButton(), Qt::LeftButton);
        EXPECT_EQ(MessageBox::TakeAnsweredTexts().size(), 1);
        EXPECT_SOON(!commands->BatchRunning());
        delete commands;
        return Shown();
    }
    // Every cell of both lists with its tooltip as read, each link row's full link, and the
    // summary line.
    std::vector<QString> Shown() const
    {
        std::vector<QString> shown{window->SummaryLabel()->text()};
        for (ListView* list : {window->FileList(), window->LinkList()}) {
            for (int row = 0; row < list->RowCount(); ++row) {
                for (int column = 0; column < list->model()->columnCount(); ++column) {
                    QTextDocument tooltip;
                    tooltip.setHtml(list->model()->index(row, column).data(Qt::ToolTipRole).toString());
                    shown.push_back(list->GetCell(row, column) + QStringLiteral(" | ") + tooltip.toPlainText());
                }
                shown.push_back(list->FullLink(row));
            }
        }
        return shown;
    }
    std::string CacheFile() const { return cacheRoot.Path("cache/btmagnet/catalog.sqlite"); }

    TempTree tree;
    TempTree cacheRoot;
};

TEST_F(WindowCacheTest, ASecondBatchShowsWhatAFreshOneShowsAndReadsOnlyWhatChanged)
{
    WriteMixedTree(tree);
    const std::vector<QString> fresh = Batch({});
    ASSERT_EQ(window->LinkList()->RowCount(), 10);
    WaitPastTheResolution();  // else the entries stored next are not trusted yet

    EXPECT_EQ(Batch(CacheFile()), fresh);
    const std::map<std::string, int64_t> first = StoredAt(CacheFile());
    EXPECT_EQ(first.size(), 10U);  // failures that say what the file holds are kept too
    struct stat folder {};
    ASSERT_EQ(stat(cacheRoot.Path("cache/btmagnet").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700U);

    EXPECT_EQ(Batch(CacheFile()), fresh);
    EXPECT_EQ(StoredAt(CacheFile()), first);  // not one file read and stored again

    tree.File("a.torrent", TorrentBytes("alpha, new"));
    std::filesystem::remove(tree.Path("c private.torrent"));
    const std::vector<QString> changed = Batch({});
    EXPECT_EQ(Batch(CacheFile()), changed);
    std::map<std::string, int64_t> expected = first;
    expected.erase(tree.Path("c private.torrent"));
    const std::map<std::string, int64_t> after = StoredAt(CacheFile());
    EXPECT_GT(after.at(tree.Path("a.torrent")), first.at(tree.Path("a.torrent")));
    expected[tree.Path("a.torrent")] = after.at(tree.Path("a.torrent"));
    EXPECT_EQ(after, expected);
}

// Each cache the window cannot use: the batch shows what it would without a cache, the cache
// is set aside beside itself (when it can be) and a fresh one takes its place.
TEST_F(WindowCacheTest, ACacheThatCannotBeUsedIsSetAsideAndTheBatchGoesOn)
{
    WriteMixedTree(tree);
    const std::vector<QString> fresh = Batch({});
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> spoil;
        bool setAside;  // false: no cache can be had, and nothing is renamed
    };
    const auto write = [](const std::string& bytes) {
        return [bytes](const std::string& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; };
    };
    const Case cases[] = {
        {"not a database", write("a text file, not a database\n"), true},
        {"a damaged database", write(std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a')), true},
        {"another program's database",
         [](const std::string& file) { Sql(file, "CREATE TABLE files(path BLOB); PRAGMA application_id = 7"); }, true},
        {"a later format",
         [](const std::string& file) {
             std::string error;
             EXPECT_NE(Catalog::Open(file, error), nullptr) << error;
             Sql(file, "PRAGMA user_version = 2");
         },
         true},
        {"a folder", [](const std::string& file) { std::filesystem::create_directories(file + "/inside"); }, true},
        {"its folder cannot be made",
         [](const std::string& file) {
             std::filesystem::remove_all(std::filesystem::path(file).parent_path());
             std::ofstream(std::filesystem::path(file).parent_path()) << "a file where the folder goes";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = cacheRoot.Path(c.what);
        const std::string file = folder + "/btmagnet/catalog.sqlite";
        std::filesystem::create_directories(folder + "/btmagnet");
        c.spoil(file);

        EXPECT_EQ(Batch(file), fresh);

        const std::vector<std::string> aside = NamesIn(folder + "/btmagnet", "catalog.sqlite.broken-");
        EXPECT_EQ(aside.size(), c.setAside ? 1U : 0U);
        if (c.setAside) {
            EXPECT_EQ(StoredAt(file).size(), 10U);  // the fresh cache took every file
        }
    }
}

TEST(BatchCacheFile, FollowsTheCacheFolderOfTheEnvironment)
{
    struct Case {
        const char* xdgCacheHome;
        const char* home;
        const char* noCache;
        std::string file;
    };
    const Case cases[] = {
        {"/x/cache", "/home/u", nullptr, "/x/cache/btmagnet/catalog.sqlite"},
        {"/x/cache/", "/home/u", "0", "/x/cache/btmagnet/catalog.sqlite"},
        {nullptr, "/home/u", "", "/home/u/.cache/btmagnet/catalog.sqlite"},
        {"", "/home/u", nullptr, "/home/u/.cache/btmagnet/catalog.sqlite"},
        {"relative/cache", "/home/u", nullptr, "/home/u/.cache/btmagnet/catalog.sqlite"},  // not absolute: unset
        {nullptr, nullptr, nullptr, ""},
        {nullptr, "relative", nullptr, ""},
        {"/x/cache", "/home/u", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdgCacheHome ? c.xdgCacheHome : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(BatchCacheFile(c.xdgCacheHome, c.home, c.noCache), c.file);
    }
}

}  // namespace
