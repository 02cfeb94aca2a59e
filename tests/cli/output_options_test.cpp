// btmagnet-cli's -o, --summary, -q and link options run as a program: the output file whole or
// not at all, the counts of the summary line and when it shows, quiet runs, the links' trackers,
// hash and code page; and every option described in the man page and both completions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/cli/run_program.h"
#include "tests/walk/temp_tree.h"

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

unsigned Mode(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// Torrents to convert in "in/", with a file that does not convert; an empty "out/" for the
// output.
class OutputTree {
public:
    OutputTree()
    {
        tree.File("in/a.torrent", FixtureBytes("data/single_file.torrent"));
        tree.File("in/b.torrent", FixtureBytes("data/chinese_names.torrent"));
        tree.File("in/broken.torrent", "broken");
        tree.Folder("out");
    }
    std::string In() const { return tree.Path("in"); }
    std::string Out(const std::string& name = "") const { return tree.Path("out/" + name); }

    TempTree tree;
};

TEST(CliOutputFile, HoldsExactlyWhatStandardOutputWouldWithTheUsualMode)
{
    const OutputTree fixture;
    const auto umask022 = [] { umask(022); };
    const ProgramResult plain = RunProgram(kCli, {"--format=tsv", fixture.In()}, umask022);
    ASSERT_EQ(plain.status, 1);  // broken.torrent
    ASSERT_NE(plain.out, "");

    const ProgramResult written =
        RunProgram(kCli, {"--format=tsv", "-o", fixture.Out("new.tsv"), fixture.In()}, umask022);
    EXPECT_EQ(written.status, plain.status);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, plain.err);
    EXPECT_EQ(FileBytes(fixture.Out("new.tsv")), plain.out);
    EXPECT_EQ(Mode(fixture.Out("new.tsv")), 0644u);

    // A file replaced keeps its mode; through a symbolic link, the link stays and its target
    // gets the lines.
    fixture.tree.File("out/kept.tsv", "old");
    chmod(fixture.Out("kept.tsv").c_str(), 0600);
    fixture.tree.Link("out/link", "kept.tsv");
    const ProgramResult replaced = RunProgram(kCli, {"--format=tsv", "--output=" + fixture.Out("link"), fixture.In()});
    EXPECT_EQ(replaced.status, 1);
    EXPECT_EQ(FileBytes(fixture.Out("kept.tsv")), plain.out);
    EXPECT_EQ(Mode(fixture.Out("kept.tsv")), 0600u);
    EXPECT_TRUE(std::filesystem::is_symlink(fixture.Out("link")));
    EXPECT_EQ(Entries(fixture.Out()), (std::set<std::string>{"kept.tsv", "link", "new.tsv"}));
}

// Whatever goes wrong, the error names the output file, the exit status is 1, and the folder
// holds what it held before: no temporary file, an older file untouched.
TEST(CliOutputFile, AFailureToWriteLeavesNothingBehind)
{
    const OutputTree fixture;
    fixture.tree.File("out/old.txt", "old");
    struct Case {
        std::string name;
        std::string output;
        std::string reason;
        std::function<void()> inChild;
    };
    const std::vector<Case> cases = {
        {"missing folder", fixture.tree.Path("missing/links.txt"), "No such file or directory", {}},
        {"a folder", fixture.Out(), "Is a directory", {}},
        {"a full device", "/dev/full", "No space left on device", {}},
        // The file size limit (which standard error's file must stay under) stops the writing
        // half-way, and the program must not die of it: the old file survives.
        {"too large", fixture.Out("old.txt"), "File too large",
         [] {
             const rlimit limit{600, 600};
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    for (const Case& c : cases) {
        if (c.output == "/dev/full" && access("/dev/full", W_OK) != 0)
            continue;
        const ProgramResult result = RunProgram(kCli, {"--format=json", "-o", c.output, fixture.In()}, c.inChild);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        const std::string line = "btmagnet-cli: " + c.output + ": cannot write: " + c.reason + "\n";
        ASSERT_GE(result.err.size(), line.size()) << c.name;
        EXPECT_EQ(result.err.substr(result.err.size() - line.size()), line) << c.name << ": " << result.err;
        EXPECT_EQ(Entries(fixture.Out()), std::set<std::string>{"old.txt"}) << c.name;
        EXPECT_EQ(FileBytes(fixture.Out("old.txt")), "old") << c.name;
    }
}

// Started with standard descriptors closed (cron, a daemon): the output file takes none of
// their places, so it holds the run's lines whole; what standard error would have said is lost.
TEST(CliOutputFile, ClosedStandardDescriptorsAreNotTakenByTheOutputFile)
{
    const OutputTree fixture;
    const ProgramResult plain = RunProgram(kCli, {"--format=tsv", fixture.In()});
    ASSERT_NE(plain.out, "");
    struct Case {
        const char* name;
        std::vector<int> closed;
    };
    const Case cases[] = {
        {"standard output closed", {STDOUT_FILENO}},
        {"standard input and output closed", {STDIN_FILENO, STDOUT_FILENO}},
        {"all three closed", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(fixture.Out("links.tsv"));
        const ProgramResult result =
            RunProgram(kCli, {"--format=tsv", "-o", fixture.Out("links.tsv"), fixture.In()}, [&c] {
                for (const int fd : c.closed)
                    close(fd);
            });
        EXPECT_EQ(result.status, plain.status);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(FileBytes(fixture.Out("links.tsv")), plain.out);
        EXPECT_EQ(Entries(fixture.Out()), std::set<std::string>{"links.tsv"});
    }
}

// -o onto each kind of link and file: a link is followed to the file it names, which need not
// be there yet, and stays a link; a link that cannot be followed, or a file the user may not
// write, is an error that leaves everything as it was.
TEST(CliOutputFile, LinksAreFollowedAndAFileTheUserMayNotWriteIsRefused)
{
    const OutputTree fixture;
    const ProgramResult plain = RunProgram(kCli, {fixture.In()});
    ASSERT_NE(plain.out, "");
    // Root may write any file; the run then goes as another user, in a tree open to it.
    const bool asRoot = geteuid() == 0;
    const auto asUser = [asRoot] {
        if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
    };
    chmod(fixture.tree.Root().c_str(), 0755);
    chmod(fixture.Out().c_str(), 0777);
    struct Case {
        const char* name;
        std::function<void()> make;  // in out/
        std::string output;          // in out/
        std::string written;         // in out/, empty for an error
        std::string reason;          // of the error
        std::set<std::string> entries;
    };
    const Case cases[] = {
        {"a link to a file not there yet",
         [&] { fixture.tree.Link("out/link", "new.txt"); },
         "link",
         "new.txt",
         "",
         {"link", "new.txt"}},
        {"a link to a link to a file",
         [&] {
             fixture.tree.File("out/old.txt", "old");
             chmod(fixture.Out("old.txt").c_str(), 0666);
             fixture.tree.Link("out/first", "second");
             fixture.tree.Link("out/second", "old.txt");
         },
         "first",
         "old.txt",
         "",
         {"first", "second", "old.txt"}},
        {"a link into a missing folder",
         [&] { fixture.tree.Link("out/link", "missing/new.txt"); },
         "link",
         "",
         "No such file or directory",
         {"link"}},
        {"a loop of links",
         [&] {
             fixture.tree.Link("out/a", "b");
             fixture.tree.Link("out/b", "a");
         },
         "a",
         "",
         "Too many levels of symbolic links",
         {"a", "b"}},
        {"a file no one may write",
         [&] {
             fixture.tree.File("out/old.txt", "old");
             chmod(fixture.Out("old.txt").c_str(), 0444);
         },
         "old.txt",
         "",
         "Permission denied",
         {"old.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(fixture.Out());
        fixture.tree.Folder("out");
        chmod(fixture.Out().c_str(), 0777);
        c.make();
        const ProgramResult result = RunProgram(kCli, {"-o", fixture.Out(c.output), fixture.In()}, asUser);
        EXPECT_EQ(Entries(fixture.Out()), c.entries);
        if (c.written.empty()) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "btmagnet-cli: " + fixture.Out(c.output) + ": cannot write: " + c.reason + "\n");
        } else {
            EXPECT_EQ(result.status, plain.status);
            EXPECT_EQ(FileBytes(fixture.Out(c.written)), plain.out);
            EXPECT_TRUE(std::filesystem::is_symlink(fixture.Out(c.output)));
        }
    }
}

// btmagnet-cli writing into out/links.txt, held mid-run: it reads a FIFO given as a PATH, which
// the test opens for writing once the program has opened it for reading. `inChild` runs in the
// child before the program starts. Close writer() to let the run go on.
class HeldRun {
public:
    HeldRun(const OutputTree& fixture, const std::function<void()>& inChild)
    {
        fixture.tree.Fifo("held.torrent");
        const std::string fifo = fixture.tree.Path("held.torrent");
        const std::string output = fixture.Out("links.txt");
        const std::string settled = std::string("BTMAGNET_CLI_NOW=") + kSettledNowText;
        child_ = fork();
        if (child_ == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            inChild();
            putenv(const_cast<char*>(settled.c_str()));
            execl(kCli.c_str(), kCli.c_str(), "-o", output.c_str(), fifo.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Succeeds once the program holds the FIFO open for reading, its temporary file made;
        // fails at once should the program end before.
        while ((writer_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
               waitpid(child_, &endedEarly_, WNOHANG) == 0)
            usleep(1000);
    }
    ~HeldRun()
    {
        if (writer_ >= 0)
            close(writer_);
    }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    int writer() const { return writer_; }
    void CloseWriter()
    {
        close(writer_);
        writer_ = -1;
    }
    // The wait status of the program's end.
    int Wait()
    {
        if (writer_ < 0 && endedEarly_ != -1)
            return endedEarly_;
        int status = 0;
        waitpid(child_, &status, 0);
        return status;
    }
    pid_t child() const { return child_; }

private:
    pid_t child_ = -1;
    int writer_ = -1;
    int endedEarly_ = -1;  // the wait status of a program that ended before the FIFO opened
};

// Any signal whose default action ends the program, sent while it writes the output file, ends
// it by that signal and leaves no temporary file; a signal the caller ignores (nohup) stays
// ignored, and the run ends whole.
TEST(CliOutputFile, EverySignalThatEndsTheProgramRemovesTheTemporaryFile)
{
    std::vector<int> signals = {SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,  SIGBUS,    SIGFPE,
                                SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,  SIGSTKFLT, SIGXCPU,
                                SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMAX};
    // Under AddressSanitizer the program would take SIGSEGV, SIGBUS and SIGFPE for its own
    // faults and report them; sent from outside, they must reach the program's own handler.
    const auto signalsToTheProgram = [] {
        const char* given = getenv("ASAN_OPTIONS");
        std::string options = given != nullptr ? given : "";
        options += (options.empty() ? "" : ":");
        options += "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
    };
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        const OutputTree fixture;
        HeldRun run(fixture, signalsToTheProgram);
        ASSERT_GE(run.writer(), 0) << strerror(errno);
        ASSERT_EQ(Entries(fixture.Out()).size(), 1u);  // the temporary file
        kill(run.child(), signal);
        const int status = run.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(Entries(fixture.Out()), std::set<std::string>{});
    }

    const OutputTree fixture;
    HeldRun run(fixture, [] { signal(SIGHUP, SIG_IGN); });
    ASSERT_GE(run.writer(), 0) << strerror(errno);
    kill(run.child(), SIGHUP);
    const std::string bytes = FixtureBytes("data/single_file.torrent");
    EXPECT_EQ(write(run.writer(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    run.CloseWriter();
    const int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(FileBytes(fixture.Out("links.txt")), "magnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc\n");
}

// Files that convert, copies of them (one with other trackers: the same torrent, so the same
// link), files that do not convert, and a path that does not exist.
class SummaryTree {
public:
    SummaryTree()
    {
        const std::string info = "4:infod6:lengthi1e4:name1:x12:piece lengthi16384e6:pieces20:xxxxxxxxxxxxxxxxxxxxe";
        tree.File("a.torrent", FixtureBytes("data/single_file.torrent"));
        tree.File("a_copy.torrent", FixtureBytes("data/single_file.torrent"));
        tree.File("b.torrent", FixtureBytes("data/chinese_names.torrent"));
        tree.File("broken.torrent", "broken");
        tree.File("no_info.torrent", "d3:fooi1ee");
        tree.File("t1.torrent", "d8:announce9:http://x/" + info + "e");
        tree.File("t2.torrent", "d8:announce9:http://y/" + info + "e");
        tree.File("sub/v2.torrent", FixtureBytes("links/lt_v2_only.torrent"));
        tree.File("sub/v2_again.torrent", FixtureBytes("links/lt_v2_only.torrent"));
    }
    std::vector<std::string> Arguments() const { return {tree.Root(), "missing.torrent"}; }

    TempTree tree;
};

constexpr char kFileErrors[] = "btmagnet-cli: {root}/broken.torrent: not bencode (decoding stopped at byte 0)\n"
                               "btmagnet-cli: {root}/no_info.torrent: no info dictionary\n"
                               "btmagnet-cli: missing.torrent: cannot open: No such file or directory\n";
constexpr char kSummary[] = "btmagnet-cli: 10 files, 7 converted, 3 failed, 3 duplicates\n";

TEST(CliSummary, CountsFilesFailuresAndDuplicatesInTheLastLine)
{
    const SummaryTree fixture;
    const std::string errors = WithRoot(kFileErrors, fixture.tree.Root());
    const ProgramResult plain = RunProgram(kCli, fixture.Arguments());
    struct Case {
        std::vector<std::string> options;
        std::string err;
        bool linksAsPlain = true;  // standard output as without the options
    };
    const Case cases[] = {
        {{}, errors},  // standard error is no terminal here
        {{"--summary"}, errors + kSummary},
        {{"--summary", "--full", "--jobs", "4"}, errors + kSummary, false},  // duplicates by link, not full link
        {{"--summary", "--no-summary"}, errors},
        {{"-q"}, ""},
        {{"--quiet", "--summary"}, kSummary},
        // Copies print nothing, and count as before.
        {{"--summary", "--unique"}, errors + kSummary, false},
    };
    for (const Case& c : cases) {
        const ProgramResult result = RunProgram(kCli, Concat(c.options, fixture.Arguments()));
        const std::string shown = c.options.empty() ? "(none)" : c.options[0];
        EXPECT_EQ(result.status, 1) << shown;
        EXPECT_EQ(result.err, c.err) << shown;
        if (c.linksAsPlain) {
            EXPECT_EQ(result.out, plain.out) << shown;
        }
    }
    // With --unique, one link for each of the 7 - 3 torrents.
    const ProgramResult unique = RunProgram(kCli, Concat({"--unique"}, fixture.Arguments()));
    EXPECT_EQ(std::count(unique.out.begin(), unique.out.end(), '\n'), 4) << unique.out;
}

// Runs btmagnet-cli with standard error on a pseudo-terminal; gives what reached it, without
// the carriage returns the terminal adds.
std::string TerminalErrors(const std::vector<std::string>& arguments)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return "(no pseudo-terminal)";
    const std::string slave = ptsname(master);
    const ProgramResult result = RunProgram(kCli, arguments, [&slave] {
        const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
        dup2(fd, STDERR_FILENO);
    });
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(master, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(count));
    close(master);
    std::erase(text, '\r');
    return text;
}

TEST(CliSummary, ShownByDefaultWhenStandardErrorIsATerminalUnlessQuiet)
{
    const SummaryTree fixture;
    const std::string errors = WithRoot(kFileErrors, fixture.tree.Root());
    EXPECT_EQ(TerminalErrors(fixture.Arguments()), errors + kSummary);
    EXPECT_EQ(TerminalErrors(Concat({"--no-summary"}, fixture.Arguments())), errors);
    EXPECT_EQ(TerminalErrors(Concat({"-q"}, fixture.Arguments())), "");
    EXPECT_EQ(TerminalErrors(Concat({"-q", "--summary"}, fixture.Arguments())), kSummary);
}

// The links' options run as a program: trackers left out or added (after the torrent's own,
// without repeats), the hash of the info bytes as stored, and the code page of names in
// torrents that name none.
TEST(CliLinkOptions, TrackersHashAndEncodingChangeTheLinksAsAsked)
{
    TempTree tree;
    tree.File("tiers.torrent", FixtureBytes("data/tracker_tiers.torrent"));
    tree.File("unsorted.torrent", FixtureBytes("data/unsorted_keys.torrent"));
    const std::string big5Name = "\xa4\xa4\xa4\xe5";  // 中文 in Big5; in GB18030 the bytes read いゅ
    tree.File("big5.torrent", TorrentBytes(big5Name));
    tree.File("declared.torrent", "d8:encoding4:BIG5" + TorrentBytes(big5Name).substr(1));
    const auto run = [&](std::vector<std::string> options, const std::string& file) {
        options.push_back(tree.Path(file));
        const ProgramResult result = RunProgram(kCli, options);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    };
    // The torrent's own four trackers, from its announce-list.
    const std::string full = run({"--full"}, "tiers.torrent");
    const std::string own = full.substr(full.find("&tr="));
    const std::string bare = full.substr(0, full.find("&tr=")) + "\n";
    ASSERT_EQ(std::count(own.begin(), own.end(), '='), 4) << own;
    const std::string added = "&tr=udp%3A%2F%2Fx.example%3A1%2Fannounce";
    struct Case {
        std::vector<std::string> options;
        std::string file;
        std::string out;
    };
    const Case cases[] = {
        {{"--full", "--no-trackers"}, "tiers.torrent", bare},
        {{"--full", "--tracker", "udp://x.example:1/announce", "--tracker=http://a.example.org:80/announce",
          "--tracker", "udp://x.example:1/announce"},
         "tiers.torrent",
         full.substr(0, full.size() - 1) + added + "\n"},
        {{"--full", "--no-trackers", "--tracker", "udp://x.example:1/announce"},
         "tiers.torrent",
         bare.substr(0, bare.size() - 1) + added + "\n"},
        {{"--tracker", "udp://x.example:1/announce"},
         "tiers.torrent",  // the short link has none
         "magnet:?xt=urn:btih:a88e9dd199e91a901cfca418a1a8067310ea624d\n"},
        // The SHA-1 of the sorted info dictionary (HASHES.txt), and of its bytes as they stand:
        // python3 -c "import hashlib; d = open('unsorted_keys.torrent', 'rb').read();
        //             print(hashlib.sha1(d[d.index(b'4:info') + 6:-1]).hexdigest())"
        {{"--hash=canonical"}, "unsorted.torrent", "magnet:?xt=urn:btih:57dbb584ee2949d14ea359b3c3e66eba8ff6ac94\n"},
        {{"--hash", "stored"}, "unsorted.torrent", "magnet:?xt=urn:btih:bb7788a06fa2a22036ca7c5f61a97a736928a741\n"},
        // A name that is no UTF-8 in the code page asked for; a torrent's own code page wins.
        {{"--format=tsv"}, "big5.torrent", "いゅ"},
        {{"--format=tsv", "--encoding", "BIG5"}, "big5.torrent", "中文"},
        {{"--format=tsv", "--encoding=shift_jis"}, "declared.torrent", "中文"},
    };
    for (const Case& c : cases) {
        const std::string out = run(c.options, c.file);
        const std::string shown = c.options.back() + " " + c.file;
        if (c.options.front() == "--format=tsv")
            EXPECT_EQ(out.substr(out.find('\t') + 1, c.out.size() + 1), c.out + "\t") << shown;
        else
            EXPECT_EQ(out, c.out) << shown;
    }
    // The stored hash is the links' in every format.
    const std::string json = run({"--format=json", "--hash=stored"}, "unsorted.torrent");
    EXPECT_NE(json.find("\"link\":\"magnet:?xt=urn:btih:bb7788a06fa2a22036ca7c5f61a97a736928a741\""), std::string::npos)
        << json;
}

// The warning of a tracker's personal key reaches standard error only when the output prints
// the torrent's trackers; the TSV and JSON warnings name it whatever is printed.
TEST(CliLinkOptions, ThePersonalKeyWarningOnlyWhereItsTrackerIsPrinted)
{
    const std::string passkey = std::string(BTMAGNET_SOURCE_DIR) + "/tests/report/kinds/private_passkey.torrent";
    const std::string warning = "btmagnet-cli: " + passkey + ": warning: ";
    struct Case {
        std::vector<std::string> options;
        bool warned;
    };
    const Case cases[] = {
        {{}, false},
        {{"--no-trackers"}, false},
        {{"--tracker", "udp://x.example:1/announce"}, false},
        {{"--full"}, true},
        {{"--full", "--no-trackers"}, false},
        {{"--full", "--no-trackers", "--tracker", "udp://x.example:1/announce"}, false},
        {{"--format=tsv"}, false},
        {{"--format=tsv", "--full"}, true},
        {{"--format=tsv", "--full", "--no-trackers"}, false},
        {{"--format=json"}, true},
        {{"--format=json", "--no-trackers"}, false},
    };
    for (const Case& c : cases) {
        const ProgramResult result = RunProgram(kCli, Concat(c.options, {passkey}));
        SCOPED_TRACE(testing::PrintToString(c.options));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err.rfind(warning, 0) == 0, c.warned) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.warned ? 1 : 0) << result.err;
        EXPECT_EQ(result.out.find("passkey%3D") != std::string::npos, c.warned) << result.out;
        if (!c.options.empty() && c.options.front() == "--format=tsv") {
            EXPECT_NE(result.out.find("\ttracker-credentials\n"), std::string::npos);
        } else if (!c.options.empty() && c.options.front() == "--format=json") {
            EXPECT_NE(result.out.find("\"warnings\":[\"tracker-credentials\"]"), std::string::npos);
        }
    }
}

// Each long option that --help lists is in the man page and in the bash and zsh completions.
TEST(CliDocumentation, EveryOptionIsInTheManPageAndBothCompletions)
{
    const ProgramResult help = RunProgram(kCli, {"--help"});
    ASSERT_EQ(help.status, 0);
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option); it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    ASSERT_GE(options.size(), 8u) << help.out;
    std::string man = FileBytes(BTMAGNET_SOURCE_DIR "/docs/man/btmagnet-cli.1");
    for (size_t at; (at = man.find("\\-")) != std::string::npos;)
        man.erase(at, 1);  // roff writes the dashes of an option "\-"
    const std::string bash = FileBytes(BTMAGNET_SOURCE_DIR "/cli/completion/btmagnet-cli");
    const std::string zsh = FileBytes(BTMAGNET_SOURCE_DIR "/cli/completion/_btmagnet-cli");
    for (const std::string& name : options) {
        EXPECT_NE(man.find(name), std::string::npos) << name << " is not in the man page";
        EXPECT_NE(bash.find(name), std::string::npos) << name << " is not in the bash completion";
        EXPECT_NE(zsh.find(name), std::string::npos) << name << " is not in the zsh completion";
    }
}

}  // namespace
