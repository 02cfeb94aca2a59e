// The two buttons' conversions against a fake window, on real temporary folder trees.
#include "app/workflow/conversion_workflow.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/fake_environment.h"
#include "tests/app/held_converter.h"
#include "tests/support/archive_writer.h"
#include "tests/support/counting_heap.h"
#include "tests/walk/temp_tree.h"

namespace {

// Info hashes of TorrentBytes(name), from Python's hashlib over the info dictionary's bytes:
// python3 -c "import hashlib; n=b'alpha'; print(hashlib.sha1(b'd6:lengthi1e4:name%d:%s12:piece
//   lengthi16384e6:pieces20:%se' % (len(n), n, b'x'*20)).hexdigest())"
// and the same for each name; transmission-show prints the same hash for the written file.
const std::string kAlphaLink = "magnet:?xt=urn:btih:cb8556ff088c9ac4130448ec9c9dcf017e864b04";
const std::string kBetaLink = "magnet:?xt=urn:btih:5c8195fb5b9a6ad63c6e80a0607e9c0fb2b66d89";
const std::string kGammaLink = "magnet:?xt=urn:btih:27e47947bd59e5eac82d27f50995fd71b6cfc615";
// The prefix alone is the link a file gets when it does not load, as the empty, garbled and
// missing files below show.
const std::string kBareLink = "magnet:?xt=urn:btih:";

using Row = FakeEnvironment::Row;

// Each test installs a counting heap, builds a fresh temporary tree and a fake window, and drives
// one workflow against them. The test then compares what the window recorded.
class ConversionWorkflowTest : public ::testing::Test {
protected:
    // Members are built before SetUp, so the count is taken with the heap already registered. The
    // count is static and shared, so a baseline rather than zero is compared.
    void SetUp() override { outstandingBefore_ = CountingHeap::Outstanding(); }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the workflow and environment still
        // exist here. Any block they still hold after the test counts as unreleased.
        EXPECT_EQ(CountingHeap::Outstanding(), outstandingBefore_) << "a block of the shared heap was not released";
    }

    // The upper list's rows for these paths under the tree.
    std::vector<Row> FileRows(const std::vector<std::string>& relativePaths) const
    {
        std::vector<Row> rows;
        // For example, {"a.torrent"} gives one row {root + "/a.torrent", "", ""}: the upper list
        // holds only the path, and its other two columns stay empty.
        rows.reserve(relativePaths.size());
        for (const std::string& relative : relativePaths)
            rows.push_back({tree.Path(relative), "", ""});
        return rows;
    }

    // Declared first, so it is registered before the workflow exists and is destroyed after
    // everything that allocates through it.
    CountingHeap heap;
    TempTree tree;
    FakeEnvironment environment;
    // Must follow environment: members are initialised in declaration order, and the workflow is
    // bound to the environment when it is built.
    ConversionWorkflow workflow{environment};

private:
    // The heap's block count at SetUp, compared again in TearDown.
    long outstandingBefore_ = 0;
};

// A folder and one subfolder: the folder's two files in name order, then the subfolder's file;
// the labels show each folder and file, and "结束" when a folder's files are done.
TEST_F(ConversionWorkflowTest, BatchConvertsAFoldersFilesBeforeItsSubfolders)
{
    // b is created before a, so a coming first in the rows shows the files are sorted by name, not
    // by creation.
    tree.File("b.torrent", TorrentBytes("beta"));
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File("sub/c.torrent", TorrentBytes("gamma"));
    environment.folderAnswer = tree.Root();  // no trailing "/": the walk adds it

    workflow.OnBatchConversionClick();
    // The flag is already set when the click returns, so the batch goes on after the handler and
    // must be awaited.
    EXPECT_TRUE(environment.batchRunning);
    // Waits until the batch ends, so the recorded rows and labels no longer change while they are
    // compared.
    workflow.FinishBatch();

    // The running flag is set once when the batch starts and cleared once when it ends, with no
    // toggling per folder.
    EXPECT_EQ(environment.batchRunningHistory, (std::vector<bool>{true, false}));
    // sub/c.torrent comes last: a folder's own files are all converted before any of its
    // subfolders are entered.
    EXPECT_EQ(environment.files, FileRows({"a.torrent", "b.torrent", "sub/c.torrent"}));
    const std::vector<Row> links = {
        {tree.Path("a.torrent"), "alpha", kAlphaLink},
        {tree.Path("b.torrent"), "beta", kBetaLink},
        {tree.Path("sub/c.torrent"), "gamma", kGammaLink},
    };
    EXPECT_EQ(environment.links, links);
    // Folder labels show a folder with its trailing separator, so the root is compared with one
    // "/" appended.
    const std::string root = tree.Root() + "/";
    // Each entry is the label's kind, "folder:" or "file:", followed by its text. A folder that
    // had files closes with a folder end label, then a file end label.
    const std::vector<std::string> labels = {
        "folder:正在搜索目录： " + root,
        "file:正在转换BT： " + root + "a.torrent",
        "file:正在转换BT： " + root + "b.torrent",
        "folder:正在转换BT： 结束",
        "file:正在转换BT： 结束",
        "folder:正在搜索目录： " + root + "sub/",
        "file:正在转换BT： " + root + "sub/c.torrent",
        "folder:正在转换BT： 结束",
        "file:正在转换BT： 结束",
    };
    EXPECT_EQ(environment.labelHistory, labels);
    // After the batch both labels hold the end text of the last folder converted.
    EXPECT_EQ(environment.folderLabel, "正在转换BT： 结束");
    EXPECT_EQ(environment.fileLabel, "正在转换BT： 结束");
}

// Each case gets its own tree, fake window and workflow, so no case can see another's rows.
TEST_F(ConversionWorkflowTest, WhatABatchConverts)
{
    struct Case {
        const char* what;
        std::function<void(const TempTree&)> make;
        std::vector<std::vector<std::string>> links;  // relative path, name, link
    };
    const Case cases[] = {
        {"a folder whose name begins with '.' is not entered; a hidden file is converted",
         [](const TempTree& t) {
             // Both ".hidden" and "..dots" begin with '.', so neither is entered. The file
             // ".v.torrent" also begins with '.', yet it is converted because only folders are
             // skipped.
             t.File(".hidden/h.torrent", TorrentBytes("alpha"));
             t.File("..dots/h.torrent", TorrentBytes("alpha"));
             t.File("visible/.v.torrent", TorrentBytes("beta"));
         },
         {{"visible/.v.torrent", "beta", kBetaLink}}},
        {"the pattern ignores letter case",
         [](const TempTree& t) {
             // The suffix is matched whatever its letter case. "z.torrent.txt" does not end in the
             // suffix, so it gives no row.
             t.File("x.TORRENT", TorrentBytes("alpha"));
             t.File("y.Torrent", TorrentBytes("beta"));
             t.File("z.torrent.txt", TorrentBytes("gamma"));
         },
         {{"x.TORRENT", "alpha", kAlphaLink}, {"y.Torrent", "beta", kBetaLink}}},
        {"a file that does not load still gets its rows",
         [](const TempTree& t) {
             // Both files get a row with an empty name and the bare link rather than being
             // dropped.
             t.File("bad.torrent", "not a metainfo file");
             t.File("empty.torrent", "");
         },
         {{"bad.torrent", "", kBareLink}, {"empty.torrent", "", kBareLink}}},
        {"a FIFO named x.torrent is not opened",
         [](const TempTree& t) {
             // Opening a FIFO for reading can block until a writer appears, so the walk must not
             // open it; only y.torrent gives a row.
             t.Fifo("x.torrent");
             t.File("y.torrent", TorrentBytes("beta"));
         },
         {{"y.torrent", "beta", kBetaLink}}},
        {"symbolic-link loops end; a link to a file is converted",
         [](const TempTree& t) {
             // "up" leads back to the parent and "self" to sub itself; both are loops the walk
             // must end. z.torrent is a link to a.torrent and gives a second alpha row under its
             // own path.
             t.File("sub/a.torrent", TorrentBytes("alpha"));
             t.Link("sub/up", "..");
             t.Link("sub/self", ".");
             t.Link("sub/z.torrent", "a.torrent");
         },
         {{"sub/a.torrent", "alpha", kAlphaLink}, {"sub/z.torrent", "alpha", kAlphaLink}}},
        {"a folder reached by a link first is converted there, and only once",
         [](const TempTree& t) {
             // "alias" sorts before "real", so the folder is first met through the link. Its file
             // is listed under alias/ and not again under real/.
             t.File("real/g.torrent", TorrentBytes("gamma"));
             t.Link("alias", "real");
         },
         {{"alias/g.torrent", "gamma", kGammaLink}}},
    };
    for (const Case& c : cases) {
        // Labels every failure in the loop with the case it belongs to.
        SCOPED_TRACE(c.what);
        TempTree caseTree;
        c.make(caseTree);
        // A fresh environment and workflow per case, separate from the fixture's.
        FakeEnvironment env;
        ConversionWorkflow caseWorkflow(env);
        env.folderAnswer = caseTree.Root();
        caseWorkflow.OnBatchConversionClick();
        caseWorkflow.FinishBatch();

        std::vector<Row> expected;
        for (const auto& link : c.links)
            expected.push_back({caseTree.Path(link[0]), link[1], link[2]});
        EXPECT_EQ(env.links, expected);
        // ASSERT so that a wrong row count stops the case before the loop below indexes past the
        // end.
        ASSERT_EQ(env.files.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(env.files[i][0], expected[i][0]);
    }
}

TEST_F(ConversionWorkflowTest, AFolderGivenWithItsSeparatorGetsNoSecondOne)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    // The folder is given with its separator already on. The first label must show a single "/",
    // not two.
    environment.folderAnswer = tree.Root() + "/";
    workflow.OnBatchConversionClick();
    workflow.FinishBatch();
    ASSERT_FALSE(environment.labelHistory.empty());
    EXPECT_EQ(environment.labelHistory[0], "folder:正在搜索目录： " + tree.Root() + "/");
    EXPECT_EQ(environment.files, FileRows({"a.torrent"}));
}

TEST_F(ConversionWorkflowTest, AFolderThatCannotBeReadIsToldAndYieldsNothing)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File("locked/b.torrent", TorrentBytes("beta"));
    tree.File("open/c.torrent", TorrentBytes("gamma"));
    // Mode 0 removes every permission, so the walk cannot open the folder. A privileged user would
    // still read it, which is why the checks run without privileges.
    chmod(tree.Path("locked").c_str(), 0);
    environment.folderAnswer = tree.Root();

    // The checks are folded into the lambda's return value and the result is compared with 0. 77
    // is the case the skip message names: privileges could not be dropped.
    const int result = RunWithoutPrivileges([&] {
        workflow.OnBatchConversionClick();
        workflow.FinishBatch();
        const std::string root = tree.Root() + "/";
        // The locked folder gets its search label and then the unreadable label, but no end
        // labels. The walk then goes on with open/.
        const std::vector<std::string> labels = {
            "folder:正在搜索目录： " + root,
            "file:正在转换BT： " + root + "a.torrent",
            "folder:正在转换BT： 结束",
            "file:正在转换BT： 结束",
            "folder:正在搜索目录： " + root + "locked/",  // no files, no "结束": it has no entries
            "folder:无法读取文件夹： " + root + "locked/",
            "folder:正在搜索目录： " + root + "open/",
            "file:正在转换BT： " + root + "open/c.torrent",
            "folder:正在转换BT： 结束",
            "file:正在转换BT： 结束",
        };
        // The heap count is compared with zero here, not with the fixture's baseline.
        return environment.files == FileRows({"a.torrent", "open/c.torrent"}) && environment.labelHistory == labels &&
               environment.unreadableFolders == std::vector<std::string>{root + "locked/"} &&
               CountingHeap::Outstanding() == 0;
    });
    if (result == 77)
        GTEST_SKIP() << "cannot drop root's privileges here";
    EXPECT_EQ(result, 0);
}

// Every file of a tree whose paths pass PATH_MAX converts: each is opened by its name in its open
// folder, never by its whole path.
TEST_F(ConversionWorkflowTest, FilesPastPathMaxConvertThroughTheirFolder)
{
    // Twenty levels of 250-character folder names make a path of more than 5,000 characters, which
    // the next line checks passes PATH_MAX.
    const std::string name(250, 'n');
    const std::string deepest = MakeChain(tree.Root(), name, 20, TorrentBytes("alpha"));
    ASSERT_GT(deepest.size(), static_cast<size_t>(PATH_MAX));
    environment.folderAnswer = tree.Root();
    workflow.OnBatchConversionClick();
    workflow.FinishBatch();

    // One row per level of the chain, each with the alpha link and no problem, so every file
    // loaded.
    ASSERT_EQ(environment.links.size(), 20u);
    ASSERT_EQ(environment.linkDetails.size(), 20u);
    for (size_t row = 0; row < 20; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(environment.links[row][2], kAlphaLink);
        EXPECT_EQ(environment.linkDetails[row].problem, "");
    }
    // The last row is the deepest file, so the helper's result is the innermost folder's path
    // ending in its separator.
    EXPECT_EQ(environment.links.back()[0], deepest + "t.torrent");
    RemoveChain(tree.Root(), name, 20);
}

TEST_F(ConversionWorkflowTest, BatchEmptiesTheListsAndWarnsBeforeTheFolderBrowser)
{
    environment.files = {{"old", "", ""}};
    environment.links = {{"old", "name", kAlphaLink}};
    // An empty answer is taken as cancelling the folder browser.
    environment.folderAnswer = "";  // cancelled

    workflow.OnBatchConversionClick();

    // The batch empties the lower list before the upper one, shows the warning box, then opens the
    // browser, all before any folder is known.
    const std::vector<std::string> calls = {
        "DeleteAllRows 2",
        "DeleteAllRows 1",
        "MessageBox 如果种子较多，或文件夹文件较多，搜索时间可能会减慢。请耐心等待一小会！",
        "BrowseForFolder 请选择BT文件搜在的磁盘或文件夹。软件会自动搜索并转换所有BT文件！",
    };
    EXPECT_EQ(environment.log, calls);
    // Recorded by the fake: both lists were already empty when the box appeared.
    EXPECT_TRUE(environment.listsEmptyAtMessageBox);
    EXPECT_TRUE(environment.files.empty());
    EXPECT_TRUE(environment.links.empty());
    EXPECT_TRUE(environment.labelHistory.empty());
    EXPECT_TRUE(environment.batchRunningHistory.empty());  // no batch without a folder
}

TEST_F(ConversionWorkflowTest, SingleConversionFillsOneRowInEachList)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    environment.files = {{"old", "", ""}};
    environment.links = {{"old", "name", kBetaLink}};
    environment.fileAnswer = tree.Path("a.torrent");

    workflow.OnSingleConversionClick();

    // Unlike the batch, the single conversion empties list 1 before list 2. It then asks for the
    // file and fills the upper cell, then the lower row's path, link and name cells, then its
    // details.
    const std::vector<std::string> calls = {
        "DeleteAllRows 1",         "DeleteAllRows 2",         "OpenFileDialog 种子文件(*.torrent)|*.torrent",
        "SetCell 1 column 0 path", "SetCell 2 column 0 path", "SetCell 2 column 2 text",
        "SetCell 2 column 1 text", "SetRowDetails 2",
    };
    EXPECT_EQ(environment.log, calls);
    EXPECT_EQ(environment.files, FileRows({"a.torrent"}));
    EXPECT_EQ(environment.links, (std::vector<Row>{{tree.Path("a.torrent"), "alpha", kAlphaLink}}));
    EXPECT_TRUE(environment.labelHistory.empty());  // the labels belong to the batch
}

TEST_F(ConversionWorkflowTest, CancellingTheOpenFileDialogAfterAConversionLeavesBothListsEmpty)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    environment.fileAnswer = tree.Path("a.torrent");
    workflow.OnSingleConversionClick();
    ASSERT_EQ(environment.links.size(), 1u);

    // An empty optional stands for a cancelled dialog, while "" below stands for confirming with
    // no path. Both lists are emptied before the dialog, so the earlier row goes either way.
    environment.fileAnswer.reset();
    workflow.OnSingleConversionClick();
    EXPECT_TRUE(environment.files.empty());
    EXPECT_TRUE(environment.links.empty());

    environment.fileAnswer = "";  // confirmed without a path: nothing to convert either
    workflow.OnSingleConversionClick();
    EXPECT_TRUE(environment.links.empty());
}

TEST_F(ConversionWorkflowTest, ASingleConversionAfterABatchReplacesAllRows)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File("b.torrent", TorrentBytes("beta"));
    tree.File("sub/c.torrent", TorrentBytes("gamma"));
    environment.folderAnswer = tree.Root();
    workflow.OnBatchConversionClick();
    workflow.FinishBatch();
    ASSERT_EQ(environment.links.size(), 3u);

    environment.fileAnswer = tree.Path("sub/c.torrent");
    workflow.OnSingleConversionClick();
    EXPECT_EQ(environment.files, FileRows({"sub/c.torrent"}));
    EXPECT_EQ(environment.links, (std::vector<Row>{{tree.Path("sub/c.torrent"), "gamma", kGammaLink}}));
}

TEST_F(ConversionWorkflowTest, AStopEndsTheBatchAfterTheFileInHandAndKeepsTheRows)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File("b.torrent", TorrentBytes("beta"));
    tree.File("sub/c.torrent", TorrentBytes("gamma"));
    environment.folderAnswer = tree.Root();
    HeldConverter held(2);
    // The last argument is the number of converters, as the loop at the converter comparison test
    // names it. The held converter keeps a conversion in hand until Release.
    ConversionWorkflow stoppable(environment, held.Converter(), 1);
    // Releases the held converter when the test leaves, including through a failed ASSERT, so that
    // a conversion is not left held past the test.
    ReleaseOnExit releaseOnExit{held};

    stoppable.OnBatchConversionClick();
    held.WaitUntilInHand();
    stoppable.OnBatchConversionClick();  // the button reads "停止" now: this click stops
    // Four entries come from the first click: two emptied lists, the box and the browser. The
    // stopping click adds none.
    EXPECT_EQ(environment.log.size(), 4u) << "the click during a batch shows no box again";
    held.Release();
    stoppable.FinishBatch();

    // The rows made before the stop, including the file in hand, are kept; sub/c.torrent is never
    // reached.
    EXPECT_EQ(environment.files, FileRows({"a.torrent", "b.torrent"}));
    EXPECT_EQ(environment.links.size(), 2u);
    // The file label says the batch stopped, while the folder label keeps the last folder
    // searched.
    EXPECT_EQ(environment.fileLabel, "正在转换BT： 已停止");
    EXPECT_EQ(environment.folderLabel, "正在搜索目录： " + tree.Root() + "/");
    EXPECT_EQ(environment.batchRunningHistory, (std::vector<bool>{true, false}));

    // Both buttons work again: a new batch runs to its end.
    stoppable.OnBatchConversionClick();
    // The same workflow runs a second, full batch after the stop, giving all three rows and the
    // end label.
    stoppable.FinishBatch();
    EXPECT_EQ(environment.files.size(), 3u);
    EXPECT_EQ(environment.fileLabel, "正在转换BT： 结束");
}

// With a helper converting ahead, the window still gets every label and row in the walk's order.
TEST_F(ConversionWorkflowTest, TwoConvertersShowWhatOneShows)
{
    // Six folders of nine files, odd ones under "deeper/", plus top.torrent make 6 × 9 + 1 = 55
    // rows. File 4 of each folder is not bencode but still gets a row.
    for (int folder = 0; folder < 6; ++folder)
        for (int file = 0; file < 9; ++file)
            tree.File("f" + std::to_string(folder) + (folder % 2 ? "/deeper/" : "/") + std::to_string(file) +
                          ".torrent",
                      file == 4 ? "not bencode" : TorrentBytes("n" + std::to_string(folder * 10 + file)));
    tree.Folder("f2/empty");
    tree.File("top.torrent", TorrentBytes("top"));
    std::vector<FakeEnvironment> environments(2);
    // The same tree is converted once with one converter and once with two. Every list and label
    // history must match exactly.
    for (int converters : {1, 2}) {
        FakeEnvironment& env = environments[converters - 1];
        env.folderAnswer = tree.Root();
        ConversionWorkflow counted(env, ConvertFile, converters);
        counted.OnBatchConversionClick();
        counted.FinishBatch();
    }
    EXPECT_EQ(environments[0].links.size(), 55u);
    EXPECT_EQ(environments[1].links, environments[0].links);
    EXPECT_EQ(environments[1].files, environments[0].files);
    EXPECT_EQ(environments[1].labelHistory, environments[0].labelHistory);
}

TEST_F(ConversionWorkflowTest, AStopWithTwoConvertersKeepsTheRowsInOrder)
{
    std::vector<std::string> all;
    // Names run from t1000 to t1199, all with four digits, so name order matches numeric order and
    // a prefix of `all` is a prefix of the walk.
    for (int file = 0; file < 200; ++file) {
        const std::string name = "t" + std::to_string(1000 + file) + ".torrent";
        tree.File(name, TorrentBytes(name));
        all.push_back(name);
    }
    environment.folderAnswer = tree.Root();
    HeldConverter held(3);
    ConversionWorkflow stoppable(environment, held.Converter(), 2);
    ReleaseOnExit releaseOnExit{held};

    stoppable.OnBatchConversionClick();
    held.WaitUntilInHand();
    // Stops directly, rather than through a click, while a file is held.
    stoppable.StopBatch();
    held.Release();
    stoppable.FinishBatch();

    const size_t shown = environment.files.size();
    EXPECT_GE(shown, 2u);
    EXPECT_LT(shown, 40u) << "the converters went no further ahead than a few dozen files";
    // Cutting the full list to the shown count checks the rows are the walk's first files in
    // order, with no gaps left by the second converter.
    all.resize(shown);
    EXPECT_EQ(environment.files, FileRows(all));
    EXPECT_EQ(environment.links.size(), shown);
    EXPECT_EQ(environment.fileLabel, "正在转换BT： 已停止");
}

TEST_F(ConversionWorkflowTest, DuringABatchTheSingleConversionAndNewPathsDoNothing)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File("b.torrent", TorrentBytes("beta"));
    environment.folderAnswer = tree.Root();
    environment.fileAnswer = tree.Path("b.torrent");
    HeldConverter held(1);
    ConversionWorkflow stoppable(environment, held.Converter(), 1);
    ReleaseOnExit releaseOnExit{held};

    stoppable.OnBatchConversionClick();
    held.WaitUntilInHand();
    const size_t calls = environment.log.size();
    // Neither call may touch the window while a batch runs: no dialog opens and no list is
    // emptied.
    stoppable.OnSingleConversionClick();
    stoppable.ConvertPaths({tree.Path("b.torrent")});
    EXPECT_EQ(environment.log.size(), calls) << "no dialog, no emptied list";
    held.Release();
    stoppable.FinishBatch();
    // b.torrent appears only once, from the batch, and not from the ignored calls.
    EXPECT_EQ(environment.files, FileRows({"a.torrent", "b.torrent"}));
}

TEST_F(ConversionWorkflowTest, ConvertPathsTakesFilesOfAnyNameAndWalksFolders)
{
    tree.File("named.bin", TorrentBytes("alpha"));
    tree.File("folder/b.torrent", TorrentBytes("beta"));
    tree.File("folder/skipped.bin", TorrentBytes("gamma"));
    tree.File("z.torrent", TorrentBytes("gamma"));
    environment.files = {{"old", "", ""}};
    environment.links = {{"old", "name", kAlphaLink}};

    // A directly given file is converted whatever its suffix (named.bin), while a folder is walked
    // with the pattern, so folder/skipped.bin gives no row. The empty path is passed over, and the
    // missing file gets a failure row; rows follow the order given.
    workflow.ConvertPaths(
        {tree.Path("z.torrent"), tree.Path("folder"), "", tree.Path("named.bin"), tree.Path("missing.torrent")});
    workflow.FinishBatch();

    EXPECT_EQ(environment.log.front(), "DeleteAllRows 1");  // emptied first, no box, no browser
    const std::vector<Row> links = {
        {tree.Path("z.torrent"), "gamma", kGammaLink},
        {tree.Path("folder/b.torrent"), "beta", kBetaLink},
        {tree.Path("named.bin"), "alpha", kAlphaLink},
        {tree.Path("missing.torrent"), "", kBareLink},
    };
    EXPECT_EQ(environment.links, links);
    // A file given directly gets only a file label. A given folder gets its search label, with the
    // separator added, and its end labels.
    const std::vector<std::string> labels = {
        "file:正在转换BT： " + tree.Path("z.torrent"),
        "folder:正在搜索目录： " + tree.Path("folder/"),
        "file:正在转换BT： " + tree.Path("folder/b.torrent"),
        "folder:正在转换BT： 结束",
        "file:正在转换BT： 结束",
        "file:正在转换BT： " + tree.Path("named.bin"),
        "file:正在转换BT： " + tree.Path("missing.torrent"),
    };
    EXPECT_EQ(environment.labelHistory, labels);
    // The whole call runs as one batch, not one per path.
    EXPECT_EQ(environment.batchRunningHistory, (std::vector<bool>{true, false}));

    environment.log.clear();
    // With only empty paths there is nothing to convert, so not even the lists are emptied.
    workflow.ConvertPaths({"", ""});  // nothing to convert: the lists stay
    EXPECT_TRUE(environment.log.empty());
}

// An archive handed to the window: each "*.torrent" member a row, ARCHIVE!/MEMBER, in the
// archive's order; other members passed over; a damaged archive keeps the rows read before the
// damage and ends with a failure row of its own. A file named as an archive that is none, and
// a folder holding an archive, convert as before.
TEST_F(ConversionWorkflowTest, AnArchiveGivesARowPerTorrentMember)
{
    // Only the three members ending in ".torrent", in any letter case, give rows. notes.txt holds
    // torrent bytes but is skipped by name, inner.zip is not opened as an archive, and bad.torrent
    // gives a failed member row.
    const std::vector<ArchiveEntry> entries = {{"sub/a.torrent", TorrentBytes("alpha")},
                                               {"notes.txt", TorrentBytes("gamma")},
                                               {"inner.zip", "PK"},
                                               {"bad.torrent", "not bencode"},
                                               {"B.TORRENT", TorrentBytes("beta")}};
    const std::string tar = *ArchiveBytes("ustar", "none", entries);
    struct Case {
        const char* label;
        std::string name;  // under the tree; a folder when it ends in "/"
        std::string bytes;
        std::vector<Row> links;  // "{a}" stands for the path given
        std::vector<bool> failed;
        bool members;  // the rows are the archive's members, and the last failed one the archive's own
    };
    const std::vector<Row> allMembers = {{"{a}!/sub/a.torrent", "alpha", kAlphaLink},
                                         {"{a}!/bad.torrent", "", kBareLink},
                                         {"{a}!/B.TORRENT", "beta", kBetaLink}};
    // A tar member is a 512-byte header plus its data in 512-byte blocks. The small first member
    // ends at byte 1024, so 512 + 20 cuts inside its data, while 512 × 3 + 20 cuts inside the
    // second member after the first is whole.
    const Case cases[] = {
        {"tar", "pack.tar", tar, allMembers, {false, true, false}, true},
        {"zip under any letter case",
         "pack.ZIP",
         *ArchiveBytes("zip", "none", entries),
         allMembers,
         {false, true, false},
         true},
        {"tar.gz", "pack.tar.gz", *ArchiveBytes("gnutar", "gzip", entries), allMembers, {false, true, false}, true},
        {"tar cut short inside its first member",
         "cut.tar",
         tar.substr(0, 512 + 20),
         {{"{a}", "", kBareLink}},
         {true},
         true},
        {"tar cut short after its first member",
         "cut.tar",
         tar.substr(0, 512 * 3 + 20),
         {{"{a}!/sub/a.torrent", "alpha", kAlphaLink}, {"{a}", "", kBareLink}},
         {false, true},
         true},
        {"a torrent named .zip", "named.zip", TorrentBytes("gamma"), {{"{a}", "gamma", kGammaLink}}, {false}, false},
        {"a folder: its archives are not read",
         "folder/",
         tar,
         {{"{a}/c.torrent", "gamma", kGammaLink}},
         {false},
         false},
    };
    for (const Case& c : cases) {
        TempTree files;
        std::string given = files.Path(c.name);
        // In the folder case the archive and a loose c.torrent go inside the folder, and the
        // trailing "/" is dropped from the path given.
        if (c.name.ends_with('/')) {
            files.File(c.name + "pack.tar", c.bytes);
            files.File(c.name + "c.torrent", TorrentBytes("gamma"));
            given.pop_back();
        } else {
            files.File(c.name, c.bytes);
        }
        workflow.ConvertPaths({given});
        workflow.FinishBatch();
        std::vector<Row> expected = c.links;
        std::vector<Row> upper;
        for (Row& row : expected) {
            // Replaces the three characters "{a}" with the path actually given.
            row[0].replace(0, 3, given);
            upper.push_back({row[0], "", ""});
        }
        EXPECT_EQ(environment.links, expected) << c.label;
        EXPECT_EQ(environment.files, upper) << c.label;
        ASSERT_EQ(environment.linkDetails.size(), c.failed.size()) << c.label;
        for (size_t row = 0; row < c.failed.size(); ++row) {
            const FakeEnvironment::RowDetails& details = environment.linkDetails[row];
            EXPECT_EQ(details.failed, c.failed[row]) << c.label << ", row " << row;
            // A member row's path extends the given path with "!/..."; the archive's own failure
            // row is exactly the given path.
            const bool member = c.members && expected[row][0] != given;
            // For a member row, the details record how long the archive part of its path is; other
            // rows record 0.
            EXPECT_EQ(details.archivePathSize, member ? given.size() : 0) << c.label << ", row " << row;
            // The archive's own row tells the damage; a member's failure is told as a file's.
            const bool damage = c.members && !member;
            EXPECT_EQ(details.problem.starts_with("压缩包已损坏或不完整"), damage) << c.label << ", row " << row;
        }
    }
}

}  // namespace
