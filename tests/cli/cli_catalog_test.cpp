// btmagnet-cli --catalog as a program: the same output as without the catalog while unchanged
// files are not opened (counted with strace where it is installed), what each change to a file
// makes it do, a run killed mid-way, two runs at once, --list and the files refused as catalogs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "tests/cli/cli_test_support.h"
#include "tests/cli/run_program.h"
#include "tests/walk/temp_tree.h"

namespace {

const char kStrace[] = "/usr/bin/strace";

// Long enough after a file's last change that its catalog entry is trusted.
void WaitPastTheResolution()
{
    std::this_thread::sleep_for(std::chrono::nanoseconds(kTimestampResolutionNs + 100'000'000));
}

// The option sets whose output the catalog must give byte for byte.
const std::vector<std::vector<std::string>> kOptionSets = {
    {},
    {"--format=json", "--unique"},
    {"--format=tsv", "--full", "--no-trackers", "--tracker", "udp://t.example:1"},
    {"--hash=stored", "--encoding=BIG5", "--full", "--summary"},
};

// Whether each option set gives the same streams and status with the catalog as without it.
void ExpectSameAsWithout(const std::string& catalog, const std::vector<std::string>& paths)
{
    for (const auto& optionSet : kOptionSets) {
        const ProgramResult plain = RunProgram(kCli, Concat(optionSet, paths));
        const ProgramResult kept = RunProgram(kCli, Concat(Concat({"--catalog", catalog}, optionSet), paths));
        const std::string options = ::testing::PrintToString(optionSet);
        EXPECT_EQ(kept.out, plain.out) << options;
        EXPECT_EQ(kept.err, plain.err) << options;
        EXPECT_EQ(kept.status, plain.status) << options;
    }
}

#ifdef __SANITIZE_ADDRESS__
// LeakSanitizer stops the program's threads with ptrace at its end, which strace already holds.
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// The torrent files the program opened, by the names it opened them with (in their folders);
// nothing when strace is not installed, or under AddressSanitizer.
std::optional<std::set<std::string>> OpenedTorrents(const std::vector<std::string>& arguments)
{
    if (kUnderAddressSanitizer || access(kStrace, X_OK) != 0)
        return std::nullopt;
    TempTree scratch;
    const std::string trace = scratch.Path("trace");
    const ProgramResult result =
        RunProgram(kStrace, Concat({"-f", "-qq", "-e", "trace=openat", "-o", trace, kCli}, arguments));
    EXPECT_NE(result.status, -1);
    std::set<std::string> opened;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find("\", ") == std::string::npos ? line.npos : line.find('"');
        if (start == std::string::npos || line.find(".torrent\"") == std::string::npos)
            continue;
        opened.insert(line.substr(start + 1, line.find('"', start + 1) - start - 1));
    }
    return opened;
}

void ChangeKeepingTime(const std::string& path, const std::string& bytes)
{
    struct stat before {};
    stat(path.c_str(), &before);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(CliCatalog, EachChangeToAFileIsSeenAndTheOutputIsTheSameAsWithout)
{
    TempTree tree;
    const std::string catalog = tree.Path("c.catalog");
    for (const std::string name : {"unchanged", "restored", "renamed", "replaced", "deleted", "truncated"})
        tree.File("t/" + name + ".torrent", TorrentBytes(name));
    tree.File("t/broken.torrent", "not bencode");
    tree.File("t/sub/linked.torrent", TorrentBytes("linked"));
    link(tree.Path("t/sub/linked.torrent").c_str(), tree.Path("t/linked.torrent").c_str());
    WaitPastTheResolution();
    ExpectSameAsWithout(catalog, {tree.Path("t")});

    struct Case {
        const char* file;  // under t/
        void (*change)(const TempTree& tree);
        bool opened;  // on the next run
    };
    const Case cases[] = {
        {"unchanged.torrent", [](const TempTree&) {}, false},
        {"broken.torrent", [](const TempTree&) {}, false},  // a failure is kept like a link
        {"linked.torrent", [](const TempTree&) {}, false},  // one file at two paths: each its entry
        {"sub/linked.torrent", [](const TempTree&) {}, false},
        // Same size, modification time set back: the status-change time tells.
        {"restored.torrent",
         [](const TempTree& t) { ChangeKeepingTime(t.Path("t/restored.torrent"), TorrentBytes("RESTORED")); }, true},
        // Under its new name the file is new to the catalog; the old name goes.
        {"renamed-to.torrent",
         [](const TempTree& t) { rename(t.Path("t/renamed.torrent").c_str(), t.Path("t/renamed-to.torrent").c_str()); },
         true},
        {"replaced.torrent",
         [](const TempTree& t) {
             t.File("t/new-version", TorrentBytes("replaced, second version"));
             rename(t.Path("t/new-version").c_str(), t.Path("t/replaced.torrent").c_str());
         },
         true},
        {"truncated.torrent", [](const TempTree& t) { truncate(t.Path("t/truncated.torrent").c_str(), 20); }, true},
        {"added.torrent", [](const TempTree& t) { t.File("t/added.torrent", TorrentBytes("added")); }, true},
        {"deleted.torrent", [](const TempTree& t) { unlink(t.Path("t/deleted.torrent").c_str()); }, false},
    };
    std::set<std::string> expectedOpened;
    for (const Case& c : cases) {
        c.change(tree);
        if (c.opened)
            expectedOpened.insert(c.file);
    }
    if (const auto opened = OpenedTorrents({"--catalog", catalog, tree.Path("t")})) {
        EXPECT_EQ(*opened, expectedOpened);
    }
    ExpectSameAsWithout(catalog, {tree.Path("t")});

    // What it holds now: the files met, in the walk's order, the renamed and deleted gone.
    const ProgramResult plain = RunProgram(kCli, {"--format=tsv", tree.Path("t")});
    const ProgramResult listed = RunProgram(kCli, {"--catalog", catalog, "--list", "--format=tsv"});
    EXPECT_EQ(listed.out, plain.out);
    EXPECT_EQ(listed.err, plain.err);
    EXPECT_EQ(listed.status, plain.status);
    if (const auto opened = OpenedTorrents({"--catalog", catalog, "--list"})) {
        EXPECT_EQ(*opened, std::set<std::string>{});
    }
}

TEST(CliCatalog, AFileChangedWithinTheResolutionOfItsStoringIsOpenedAgain)
{
    TempTree tree;
    const std::string catalog = tree.Path("c.catalog");
    tree.File("t/a.torrent", TorrentBytes("a"));
    tree.File("t/b.torrent", TorrentBytes("b"));
    ExpectSameAsWithout(catalog, {tree.Path("t")});  // stored just after the files were written
    if (const auto opened = OpenedTorrents({"--catalog", catalog, tree.Path("t")})) {
        EXPECT_EQ(opened->size(), 2u);
    }
}

TEST(CliCatalog, FilesOutsideTheWalkedFoldersAndOtherSharesAreKept)
{
    TempTree tree;
    const std::string catalog = tree.Path("c.catalog");
    tree.File("t/a.torrent", TorrentBytes("a"));
    tree.File("t/sub/b.torrent", TorrentBytes("b"));
    tree.File("u/c.torrent", TorrentBytes("c"));
    const std::string all = RunProgram(kCli, {"--catalog", catalog, tree.Path("t"), tree.Path("u/c.torrent")}).out;
    std::filesystem::remove_all(tree.Path("t/sub"));
    RunProgram(kCli, {"--catalog", catalog, tree.Path("u")});  // t/ not walked: its entries stay
    EXPECT_EQ(RunProgram(kCli, {"--catalog", catalog, "--list"}).out, all);
    // A share walks t/ and drops only the entries of its own files no longer there.
    RunProgram(kCli, {"--catalog", catalog, "--shard", "1/2", tree.Path("t")});
    RunProgram(kCli, {"--catalog", catalog, "--shard", "2/2", tree.Path("t")});
    EXPECT_EQ(RunProgram(kCli, {"--catalog", catalog, "--list"}).out,
              RunProgram(kCli, {tree.Path("t/a.torrent"), tree.Path("u/c.torrent")}).out);
}

TEST(CliCatalog, ListMatchesPathNameInfoHashOrLinkInAnyCaseAndUniqueSpansTheCatalog)
{
    TempTree tree;
    const std::string catalog = tree.Path("c.catalog");
    tree.File("t/Alpha.torrent", TorrentBytes("Alpha"));
    tree.File("t/beta.torrent", TorrentBytes("Gamma"));
    tree.File("t/x/copy.torrent", TorrentBytes("Alpha"));
    RunProgram(kCli, {"--catalog", catalog, tree.Path("t")});
    const std::string alphaLink = RunProgram(kCli, {tree.Path("t/Alpha.torrent")}).out;
    const std::string gammaLink = RunProgram(kCli, {tree.Path("t/beta.torrent")}).out;
    const std::string gammaHash = gammaLink.substr(20, 40);
    const struct {
        std::string match;
        std::string out;
    } cases[] = {
        {"ALPHA", alphaLink + alphaLink},  // the path of one, the name of both
        {"BETA.T", gammaLink},
        {"gamma", gammaLink},
        {gammaHash.substr(5, 12), gammaLink},
        {"BTIH:", alphaLink + gammaLink + alphaLink},
        {"nothing like it", ""},
    };
    for (const auto& c : cases) {
        const ProgramResult result = RunProgram(kCli, {"--catalog", catalog, "--list", "--match", c.match});
        EXPECT_EQ(result.out, c.out) << c.match;
        EXPECT_EQ(result.status, 0) << c.match;
    }
    const ProgramResult unique = RunProgram(kCli, {"--catalog", catalog, "--list", "--unique", "--format=json"});
    EXPECT_NE(unique.out.find("\"duplicateOf\":\"" + tree.Path("t/Alpha.torrent") + "\"}\n"), std::string::npos)
        << unique.out;
}

TEST(CliCatalog, AFileThatIsNoCatalogIsRefusedAndLeftAsItIs)
{
    TempTree tree;
    tree.File("links.txt", "magnet:?xt=urn:btih:0123\n");
    tree.File("t/a.torrent", TorrentBytes("a"));
    const ProgramResult result = RunProgram(kCli, {"--catalog", tree.Path("links.txt"), tree.Path("t")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "btmagnet-cli: " + tree.Path("links.txt") + ": not a catalog: file is not a database\n");
    std::ifstream file(tree.Path("links.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "magnet:?xt=urn:btih:0123\n");
}

TEST(CliCatalog, UsageErrorsOfListAndMatch)
{
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--list"}, "option '--list' needs a catalog (--catalog FILE)"},
        {{"--catalog", "c", "--list", "x"}, "option '--list' lists the catalog: no PATH or '--files-from' with it"},
        {{"--catalog", "c", "--match", "x", "p"}, "option '--match' needs '--list'"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = RunProgram(kCli, c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err,
                  std::string("btmagnet-cli: ") + c.says + "\nTry 'btmagnet-cli --help' for more information.\n");
    }
}

// The merge recipe of the documentation: one shard's catalog copied, the others' rows added.
TEST(CliCatalog, ShardCatalogsMergeIntoTheCatalogOfTheWholeTree)
{
    if (access("/usr/bin/sqlite3", X_OK) != 0)
        GTEST_SKIP() << "sqlite3 is not installed";
    TempTree tree;
    for (const char* name : {"a", "b", "c", "d", "e", "sub/f", "sub/g"})
        tree.File(std::string("t/") + name + ".torrent", TorrentBytes(name));
    for (const char* shard : {"1/3", "2/3", "3/3"})
        RunProgram(kCli, {"--catalog", tree.Path(std::string("part") + shard[0]), "--shard", shard, tree.Path("t")});
    const std::string recipe = "cd '" + tree.Root() +
                               "' && cp part1 all && for part in part2 part3; do sqlite3 all \"ATTACH '$part' AS part; "
                               "INSERT OR REPLACE INTO files SELECT * FROM part.files; DETACH part;\"; done";
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", recipe}).status, 0);
    EXPECT_EQ(RunProgram(kCli, {"--catalog", tree.Path("all"), "--list"}).out, RunProgram(kCli, {tree.Path("t")}).out);
}

// A tree big enough that a run is still going a few milliseconds after it starts.
void ManyFiles(const TempTree& tree)
{
    for (int i = 0; i < 3000; ++i)
        tree.File("t/" + std::to_string(i / 100) + "/" + std::to_string(i) + ".torrent",
                  TorrentBytes(std::to_string(i)));
}

TEST(CliCatalog, ARunKilledAtAnyMomentLeavesACatalogTheNextRunReadsRight)
{
    TempTree tree;
    ManyFiles(tree);
    const std::string catalog = tree.Path("c.catalog");
    const ProgramResult plain = RunProgram(kCli, {tree.Path("t")});
    for (const int delayMs : {5, 30, 80, 200}) {
        const pid_t child = fork();
        if (child == 0) {
            const int nullFd = open("/dev/null", O_WRONLY);
            dup2(nullFd, STDOUT_FILENO);
            dup2(nullFd, STDERR_FILENO);
            execl(kCli.c_str(), kCli.c_str(), "--jobs", "2", "--catalog", catalog.c_str(), tree.Path("t").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const ProgramResult next = RunProgram(kCli, {"--catalog", catalog, tree.Path("t")});
        EXPECT_EQ(next.status, 0) << "killed after " << delayMs << " ms: " << next.err;
        EXPECT_EQ(next.out, plain.out) << "killed after " << delayMs << " ms";
    }
}

TEST(CliCatalog, TwoRunsAtOnceOnOneCatalogBothWriteTheirOutput)
{
    TempTree tree;
    ManyFiles(tree);
    const std::string plain = RunProgram(kCli, {tree.Path("t")}).out;
    // Rounds on a new catalog each: the two runs make and open it at the same moment, where
    // SQLite answers "locked" without waiting now and then.
    for (int round = 0; round < 8; ++round) {
        const std::string catalog = tree.Path("c" + std::to_string(round) + ".catalog");
        std::vector<pid_t> runs;
        for (int i = 0; i < 2; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                const ProgramResult result = RunProgram(kCli, {"--jobs", "2", "--catalog", catalog, tree.Path("t")});
                _exit(result.status == 0 && result.out == plain ? 0 : 1);
            }
            runs.push_back(child);
        }
        for (const pid_t run : runs) {
            int status = 0;
            waitpid(run, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        EXPECT_EQ(RunProgram(kCli, {"--catalog", catalog, "--list"}).out, plain);
    }
}

}  // namespace
