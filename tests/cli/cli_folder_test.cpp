// btmagnet-cli on folders it cannot read: an error line for each, exit status 1, and the walk
// goes on with the rest; on kernel folders, which it passes over; and on folders given twice,
// which it walks once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iostream>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/cli/run_program.h"
#include "tests/walk/temp_tree.h"

namespace {

// Whether the program gives these streams and status; says how it differs on standard error.
bool Gives(const std::vector<std::string>& arguments, int status, const std::string& out, const std::string& err)
{
    const ProgramResult result = RunProgram(kCli, arguments);
    const bool same = result.status == status && result.out == out && result.err == err;
    if (!same)
        std::cerr << "status " << result.status << "\nout:\n" << result.out << "err:\n" << result.err;
    return same;
}

TEST(CliFolders, AFolderThatCannotBeReadIsAnErrorAndTheWalkGoesOn)
{
    TempTree tree;
    tree.File("a.torrent", TorrentBytes("a"));
    tree.File("locked/b.torrent", TorrentBytes("b"));
    tree.File("z/c.torrent", TorrentBytes("c"));
    // The files' own links, each converted alone.
    const std::string a = RunProgram(kCli, {tree.Path("a.torrent")}).out;
    const std::string c = RunProgram(kCli, {tree.Path("z/c.torrent")}).out;
    ASSERT_EQ(a.size(), 61u);
    ASSERT_EQ(c.size(), 61u);
    chmod(tree.Path("locked").c_str(), 0);

    const std::string locked = "btmagnet-cli: " + tree.Path("locked") + ": cannot read folder: Permission denied\n";
    const int result = RunWithoutPrivileges([&] {
        return Gives({"--jobs", "2", tree.Root()}, 1, a + c, locked) &&               // found in the walk
               Gives({tree.Path("locked"), tree.Path("a.torrent")}, 1, a, locked) &&  // given
               Gives({tree.Path("locked/")}, 1, "", locked);
    });
    if (result == 77)
        GTEST_SKIP() << "cannot drop root's privileges here";
    EXPECT_EQ(result, 0);
}

// A kernel file system reached through a link is not searched: no line, exit 0; --verbose notes
// it, in the shard its path falls to only.
TEST(CliFolders, AKernelFolderIsPassedOverWithANoteOnlyWhenVerbose)
{
    TempTree tree;
    tree.File("a.torrent", TorrentBytes("a"));
    tree.Link("proc", "/proc");
    const std::string a = RunProgram(kCli, {tree.Path("a.torrent")}).out;
    const std::string note = "btmagnet-cli: " + tree.Path("proc") + ": note: a kernel file system, not searched\n";
    EXPECT_TRUE(Gives({tree.Root()}, 0, a, ""));
    EXPECT_TRUE(Gives({"--verbose", tree.Root()}, 0, a, note));
    std::string notes;
    for (int k = 1; k <= 4; ++k)
        notes += RunProgram(kCli, {"--verbose", "--shard", std::to_string(k) + "/4", tree.Root()}).err;
    EXPECT_EQ(notes, note);
}

// A folder given twice, inside another given folder, or through a link to it, is walked once
// (device and inode), whichever comes first; a file given twice is converted twice.
TEST(CliFolders, AFolderGivenTwiceOrNestedIsWalkedOnce)
{
    TempTree tree;
    tree.File("top/a.torrent", TorrentBytes("a"));
    tree.File("top/sub/b.torrent", TorrentBytes("b"));
    tree.Link("link", tree.Path("top"));
    const std::string a = RunProgram(kCli, {tree.Path("top/a.torrent")}).out;
    const std::string b = RunProgram(kCli, {tree.Path("top/sub/b.torrent")}).out;
    ASSERT_EQ(a.size(), 61u);
    ASSERT_EQ(b.size(), 61u);
    const std::string top = tree.Path("top");
    const std::string sub = tree.Path("top/sub");
    struct Case {
        std::vector<std::string> paths;
        std::string out;
    };
    const Case cases[] = {
        {{top, top}, a + b}, {{top, top + "/"}, a + b},         {{top, sub}, a + b},
        {{sub, top}, b + a}, {{tree.Path("link"), top}, a + b}, {{sub, tree.Path("top/sub/b.torrent")}, b + b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.paths));
        EXPECT_TRUE(Gives(c.paths, 0, c.out, ""));
        const ProgramResult summary = RunProgram(kCli, Concat({"--summary"}, c.paths));
        EXPECT_EQ(summary.err, "btmagnet-cli: 2 files, 2 converted, 0 failed, " +
                                   std::string(c.out == b + b ? "1 duplicates" : "0 duplicates") + "\n");
    }
}

}  // namespace
