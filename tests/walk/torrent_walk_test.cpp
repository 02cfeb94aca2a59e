// The batch's walk on real temporary trees: its steps on a mixed tree, trees too deep or too long
// for paths, and the kernel's folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "tests/walk/step_text.h"
#include "tests/walk/temp_tree.h"
#include "walk/torrent_walk.h"

namespace {

std::vector<std::string> WalkSteps(const std::string& root)
{
    std::vector<std::string> steps;
    TorrentWalk walk(root);
    WalkStep step;
    while (walk.Next(step))
        steps.push_back(StepText(step));
    return steps;
}

// The steps of a folder with these files and no subfolders: entered, its files, done.
std::vector<std::string> LeafSteps(const std::string& folder, const std::vector<std::string>& files)
{
    std::vector<std::string> steps = {"+" + folder};
    for (const std::string& file : files)
        steps.push_back(folder + file);
    steps.push_back("=" + folder);
    return steps;
}

std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(TorrentWalk, TakesItsStepsInOrderOnAMixedTree)
{
    TempTree tree;
    tree.File("b.torrent", "");
    tree.File("A.TORRENT", "");
    tree.File("c.txt", "");
    tree.File(".hidden.torrent", "");
    tree.Link("link.torrent", "b.torrent");
    tree.Link("dangling.torrent", "missing");
    tree.Fifo("fifo.torrent");
    tree.Folder("dir.torrent");
    tree.File("Sub/z.torrent", "");
    tree.File("Sub/inner/y.Torrent", "");
    tree.File("sub2/x.torrent", "");
    tree.File(".git/hidden-folder.torrent", "");
    tree.File("_under/u.torrent", "");
    tree.Folder("empty");
    tree.Link("sub2/loop", "..");  // back to the root: not entered again
    tree.Link("a-link", "sub2");   // listed before "sub2": the same folder under two names
    tree.Link("Sub/inner/up", "../../sub2");
    tree.File("locked/l.torrent", "");
    tree.File("\xe7\xa7\x8d/\xe5\xad\x90.torrent", "");
    tree.File("deep/a/b/c/d.torrent", "");

    const std::string root = tree.Root() + "/";
    // Files before subfolders, each in name order: letters without case, "_" after them; "sub2"
    // is the folder "a-link" entered, so neither it nor the links back to it are entered again.
    const std::vector<std::string> expected = Joined({
        LeafSteps(root, {".hidden.torrent", "A.TORRENT", "b.torrent", "link.torrent"}),
        LeafSteps(root + "a-link/", {"x.torrent"}),
        LeafSteps(root + "deep/", {}),
        LeafSteps(root + "deep/a/", {}),
        LeafSteps(root + "deep/a/b/", {}),
        LeafSteps(root + "deep/a/b/c/", {"d.torrent"}),
        LeafSteps(root + "dir.torrent/", {}),
        LeafSteps(root + "empty/", {}),
        LeafSteps(root + "locked/", {"l.torrent"}),
        LeafSteps(root + "Sub/", {"z.torrent"}),
        LeafSteps(root + "Sub/inner/", {"y.Torrent"}),
        LeafSteps(root + "_under/", {"u.torrent"}),
        LeafSteps(root + "\xe7\xa7\x8d/", {"\xe5\xad\x90.torrent"}),
    });
    EXPECT_EQ(WalkSteps(tree.Root()), expected);
    EXPECT_EQ(WalkSteps(root), expected);  // one trailing "/" either way

    chmod(tree.Path("locked").c_str(), 0);
    std::vector<std::string> locked = expected;
    const auto lockedFiles = std::find(locked.begin(), locked.end(), "+" + root + "locked/") + 1;
    locked.erase(lockedFiles, lockedFiles + 2);  // entered, the reason, and nothing else
    locked.insert(lockedFiles, "!" + root + "locked/ " + std::to_string(EACCES));
    const int result = RunWithoutPrivileges([&] { return WalkSteps(tree.Root()) == locked; });
    if (result != 77) {
        EXPECT_EQ(result, 0) << "a folder that cannot be opened is entered, then said to be unreadable";
    }
}

TEST(TorrentWalk, ARootThatIsMissingOrNoFolderOrEmptyText)
{
    TempTree tree;
    const std::string missing = tree.Path("missing/");
    EXPECT_EQ(WalkSteps(tree.Path("missing")),
              (std::vector<std::string>{"+" + missing, "!" + missing + " " + std::to_string(ENOENT)}));
    EXPECT_TRUE(WalkSteps("").empty());
    tree.File("file.torrent", "");
    const std::string file = tree.Path("file.torrent/");
    EXPECT_EQ(WalkSteps(tree.Path("file.torrent")),
              (std::vector<std::string>{"+" + file, "!" + file + " " + std::to_string(ENOTDIR)}));
}

// A root opened by the caller is walked as one opened by the walk; a failed open says why.
TEST(TorrentWalk, ARootGivenOpen)
{
    TempTree tree;
    tree.File("a.torrent", "");
    const std::string root = tree.Root() + "/";
    std::vector<std::string> steps;
    TorrentWalk walk(tree.Root(), open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), 0);
    for (WalkStep step; walk.Next(step);)
        steps.push_back(StepText(step));
    EXPECT_EQ(steps, LeafSteps(root, {"a.torrent"}));

    steps.clear();
    TorrentWalk failed(tree.Root(), -1, EMFILE);
    for (WalkStep step; failed.Next(step);)
        steps.push_back(StepText(step));
    EXPECT_EQ(steps, (std::vector<std::string>{"+" + root, "!" + root + " " + std::to_string(EMFILE)}));
}

// Each file step holds its folder open, so the file opens by its name in that folder after the
// walk has closed the folder, and after the walk is gone.
TEST(TorrentWalk, FileStepsHoldTheirFolderOpen)
{
    TempTree tree;
    tree.File("one/a.torrent", "A");
    tree.File("two/b.torrent", "B");
    std::vector<WalkStep> files;
    {
        TorrentWalk walk(tree.Root());
        for (WalkStep step; walk.Next(step);)
            if (step.kind == WalkStep::Kind::File)
                files.push_back(step);
    }
    ASSERT_EQ(files.size(), 2u);
    for (const WalkStep& step : files) {
        SCOPED_TRACE(step.path);
        ASSERT_NE(step.folder, nullptr);
        EXPECT_EQ(step.path.substr(0, step.nameOffset), tree.Path(step.path[step.nameOffset] == 'a' ? "one/" : "two/"));
        const int fd = openat(step.folder->Fd(), std::string(step.Name()).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char byte = 0;
        EXPECT_EQ(read(fd, &byte, 1), 1);
        EXPECT_EQ(byte, step.Name() == "a.torrent" ? 'A' : 'B');
        close(fd);
    }
}

TEST(TorrentWalk, FolderReopenedBelowTheOpenWindowKeepsTheOrder)
{
    // 150 levels, each with a leaf folder "b" after the folder "a" that goes on: coming back
    // to a level to enter "b" opens it again by name once its descriptor was given up.
    constexpr int kLevels = 150;
    TempTree tree;
    std::string folder;
    for (int level = 0; level < kLevels; ++level) {
        tree.File(folder + "b/leaf.torrent", "");
        tree.File(folder + "t.torrent", "");
        folder += "a/";
    }
    // Down through every "a" with its file, then back up through every "b", deepest first.
    std::vector<std::string> expected;
    std::vector<std::string> levels = {tree.Root() + "/"};
    for (int level = 0; level < kLevels; ++level) {
        const std::vector<std::string> steps = LeafSteps(levels.back(), {"t.torrent"});
        expected.insert(expected.end(), steps.begin(), steps.end());
        levels.push_back(levels.back() + "a/");
    }
    for (int level = kLevels - 1; level >= 0; --level) {
        const std::vector<std::string> steps = LeafSteps(levels[static_cast<size_t>(level)] + "b/", {"leaf.torrent"});
        expected.insert(expected.end(), steps.begin(), steps.end());
    }
    EXPECT_EQ(WalkSteps(tree.Root()), expected);
}

TEST(TorrentWalk, EveryFileOfATree5000FoldersDeepPastPathMax)
{
    TempTree tree;
    const int depth = 5000;
    const std::string deepest = MakeChain(tree.Root(), "d", depth, "x");
    ASSERT_GT(deepest.size(), static_cast<size_t>(PATH_MAX));

    std::vector<std::string> files;
    int opened = 0;  // each through its folder: the deeper paths cannot be opened as a whole
    TorrentWalk walk(tree.Root());
    WalkStep step;
    while (walk.Next(step)) {
        if (step.kind != WalkStep::Kind::File)
            continue;
        files.push_back(step.path);
        const int fd = openat(step.folder->Fd(), std::string(step.Name()).c_str(), O_RDONLY | O_CLOEXEC);
        opened += fd >= 0 ? 1 : 0;
        close(fd);
    }
    ASSERT_EQ(files.size(), static_cast<size_t>(depth));
    EXPECT_EQ(opened, depth);
    EXPECT_EQ(files.front(), tree.Path("d/t.torrent"));
    EXPECT_EQ(files.back(), deepest + "t.torrent");
    RemoveChain(tree.Root(), "d", depth);
}

TEST(TorrentWalk, LongNamesPastPathMaxKeepTheirFullPaths)
{
    TempTree tree;
    const std::string name(250, 'n');
    const std::string deepest = MakeChain(tree.Root(), name, 20, "x");  // about 5,000 bytes
    ASSERT_GT(deepest.size(), static_cast<size_t>(PATH_MAX));

    std::vector<std::string> steps = WalkSteps(tree.Root());
    ASSERT_EQ(steps.size(), 2 + 3 * 20u);  // the root entered and done, then each level's three
    EXPECT_EQ(steps[steps.size() - 3], "+" + deepest);
    EXPECT_EQ(steps[steps.size() - 2], deepest + "t.torrent");
    EXPECT_EQ(steps.back(), "=" + deepest);
    RemoveChain(tree.Root(), name, 20);
}

TEST(TorrentWalk, KernelFileSystemsAreNotEntered)
{
    TempTree tree;
    tree.File("own.torrent", "");
    for (const std::string kernel : {"/proc", "/sys"}) {
        if (access(kernel.c_str(), R_OK) == 0) {
            std::string name = kernel;
            std::replace(name.begin(), name.end(), '/', '-');
            tree.Link(name, kernel);
        }
    }
    std::vector<std::string> expected = {"+" + tree.Root() + "/", tree.Path("own.torrent"), "=" + tree.Root() + "/"};
    for (const std::string name : {"-proc", "-sys"})  // passed over, quietly
        if (access(tree.Path(name).c_str(), R_OK) == 0)
            expected.push_back("~" + tree.Path(name + "/"));
    EXPECT_EQ(WalkSteps(tree.Root()), expected);
    // Chosen as the root, it is entered, with nothing in it.
    EXPECT_EQ(WalkSteps("/proc"), (std::vector<std::string>{"+/proc/", "~/proc/"}));
}

}  // namespace
