// btmagnet-cli's inputs run as a program: a torrent on standard input or through a pipe given
// by name, lists of paths (by line, by zero byte, from standard input), shards whose union is
// the whole run and which share no file, and --unique.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/shard.h"
#include "tests/cli/cli_test_support.h"
#include "tests/cli/run_program.h"
#include "tests/walk/temp_tree.h"

namespace {

// A pipe holding `bytes` (at most a pipe's buffer) with no writer left: what the child reads
// on descriptor `fd` until its end.
class HeldPipe {
public:
    explicit HeldPipe(const std::string& bytes)
    {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(ends[1]);
        readEnd_ = ends[0];
    }
    ~HeldPipe() { close(readEnd_); }
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    std::function<void()> On(int fd) const
    {
        return [from = readEnd_, fd] { dup2(from, fd); };
    }

private:
    int readEnd_ = -1;
};

// The child's standard input is the file `path`.
std::function<void()> InputFile(const std::string& path)
{
    return [path] { dup2(open(path.c_str(), O_RDONLY), STDIN_FILENO); };
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The path of a TSV line (the fixtures' paths need no escapes).
std::string PathOf(const std::string& tsvLine)
{
    return tsvLine.substr(0, tsvLine.find('\t'));
}

// Why btmagnet-cli refuses a file of these bytes, as its error line gives it after the path.
std::string ReasonFor(const TempTree& tree, const std::string& bytes)
{
    tree.File("reason.torrent", bytes);
    const std::string err = RunProgram(kCli, {tree.Path("reason.torrent")}).err;
    const std::string prefix = "btmagnet-cli: " + tree.Path("reason.torrent") + ": ";
    EXPECT_EQ(err.rfind(prefix, 0), 0u) << err;
    return err.substr(std::min(prefix.size(), err.size()));
}

TEST(CliStandardInput, OneTorrentFromStandardInputOrAPipeGivenByName)
{
    TempTree tree;
    tree.File("a.torrent", FixtureBytes("data/single_file.torrent"));
    tree.File("input.torrent", FixtureBytes("data/web_seeds.torrent"));
    const std::string a = Lines(RunProgram(kCli, {"--format=tsv", tree.Path("a.torrent")}).out).at(0);
    const std::string fields = "\tseeded.bin\tmagnet:?xt=urn:btih:5766ed3f63e16c65ae8209daaab9d4d0c3e980b5\t\t";
    enum class Input { PipeOnStandardInput, FileOnStandardInput, PipeOnFd5 };
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Input input;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"'-' among files, in its place", {tree.Path("a.torrent"), "-"}, Input::PipeOnStandardInput, {a, "-" + fields}},
        {"'-' on a file", {"-"}, Input::FileOnStandardInput, {"-" + fields}},
        {"/dev/stdin on a pipe", {"/dev/stdin"}, Input::PipeOnStandardInput, {"/dev/stdin" + fields}},
        {"/dev/stdin on a file", {"/dev/stdin"}, Input::FileOnStandardInput, {"/dev/stdin" + fields}},
        {"a pipe as <(...) gives it", {"/dev/fd/5"}, Input::PipeOnFd5, {"/dev/fd/5" + fields}},
    };
    for (const Case& c : cases) {
        const HeldPipe pipe(FixtureBytes("data/web_seeds.torrent"));
        const std::function<void()> input = c.input == Input::FileOnStandardInput
                                                ? InputFile(tree.Path("input.torrent"))
                                            : c.input == Input::PipeOnFd5 ? pipe.On(5)
                                                                          : pipe.On(STDIN_FILENO);
        const ProgramResult result = RunProgram(kCli, Concat({"--format=tsv", "--jobs=2"}, c.arguments), input);
        EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
        EXPECT_EQ(Lines(result.out), c.lines) << c.name;
    }

    // What standard input holds fails as a file of the same bytes would, under the path "-".
    for (const std::string bytes : {"", "not bencode", "d3:fooi1ee"}) {
        const HeldPipe held(bytes);
        const ProgramResult result = RunProgram(kCli, {"-"}, held.On(STDIN_FILENO));
        EXPECT_EQ(result.status, 1) << bytes;
        EXPECT_EQ(result.out, "") << bytes;
        EXPECT_EQ(result.err, "btmagnet-cli: -: " + ReasonFor(tree, bytes)) << bytes;
    }
    const HeldPipe held(FixtureBytes("data/web_seeds.torrent"));
    const ProgramResult json = RunProgram(kCli, {"--format=json", "-"}, held.On(STDIN_FILENO));
    EXPECT_EQ(json.out.rfind("{\"path\":\"-\",\"name\":\"seeded.bin\",", 0), 0u) << json.out;
}

// A FIFO given by name is read as a stream; one met in a folder walk is passed over unopened.
TEST(CliStandardInput, AFifoGivenByNameIsReadAndOneInAFolderIsPassedOver)
{
    TempTree tree;
    tree.Fifo("stream.torrent");
    tree.Fifo("walked/fifo.torrent");
    tree.File("walked/a.torrent", FixtureBytes("data/single_file.torrent"));
    std::thread writer([&tree] {
        const int fd = open(tree.Path("stream.torrent").c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
        const std::string bytes = FixtureBytes("data/web_seeds.torrent");
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    });
    const ProgramResult result = RunProgram(kCli, {tree.Path("stream.torrent"), tree.Path("walked")});
    // Should the program not have opened the FIFO, this lets the writer go.
    close(open(tree.Path("stream.torrent").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    writer.join();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "magnet:?xt=urn:btih:5766ed3f63e16c65ae8209daaab9d4d0c3e980b5\n"
                          "magnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc\n");
}

// Torrents under a folder run from, with a name that holds a line break and a file named "-".
class ListTree {
public:
    ListTree()
    {
        tree.File("a.torrent", FixtureBytes("data/single_file.torrent"));
        tree.File("odd\nname.torrent", FixtureBytes("data/web_seeds.torrent"));
        tree.File("-", FixtureBytes("data/multi_nested.torrent"));
        tree.File("sub/b.torrent", FixtureBytes("data/chinese_names.torrent"));
        tree.File("sub/c.torrent", TorrentBytes("c"));
    }
    // Runs btmagnet-cli in the tree's folder, with `input` (if any) on standard input.
    ProgramResult Run(const std::vector<std::string>& arguments, const std::string* input = nullptr) const
    {
        const HeldPipe pipe(input ? *input : "");
        const std::function<void()> onInput = pipe.On(STDIN_FILENO);
        const std::string root = tree.Root();
        return RunProgram(kCli, Concat({"--format=tsv"}, arguments), [&] {
            onInput();
            EXPECT_EQ(chdir(root.c_str()), 0);
        });
    }

    TempTree tree;
};

// The TSV lines of each path the lists hold, in the tree's folder.
const std::string kA = "a.torrent\tnotes.txt\tmagnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc\t\t";
const std::string kOdd =
    "odd\\nname.torrent\tseeded.bin\tmagnet:?xt=urn:btih:5766ed3f63e16c65ae8209daaab9d4d0c3e980b5\t\t";
const std::string kDash = "-\tmulti\tmagnet:?xt=urn:btih:8b66aceb73c3273debca14c869e60293b86986a1\t\t";
const std::string kB = "sub/b.torrent\t中文资料\tmagnet:?xt=urn:btih:294a009f112b35fd6dabba025723551d081a3ab7\t\t";

TEST(CliLists, EachListedPathIsTreatedLikeAnArgumentAndKeepsItsBytes)
{
    const ListTree fixture;
    const std::string c = Lines(fixture.Run({"sub/c.torrent"}).out).at(0);
    const std::string nulList = std::string("a.torrent\0odd\nname.torrent\0sub\0\0-\0", 34);
    fixture.tree.File("nul.list", nulList);
    // Lines: an empty one is passed over; the broken name is two paths that name nothing; "-"
    // is the file of that name, standard input being a PATH argument only.
    fixture.tree.File("lines.list", "a.torrent\n\nodd\nname.torrent\n-\nsub");
    const std::string missing = "\t\t\tcannot open: No such file or directory\t";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"-0 list", {"-0", "--files-from", "nul.list"}, "", {kA, kOdd, kB, c, kDash}},
        {"-0 list on standard input", {"--null", "--files-from=-"}, nulList, {kA, kOdd, kB, c, kDash}},
        {"lines", {"--files-from", "lines.list"}, "", {kA, "odd" + missing, "name.torrent" + missing, kDash, kB, c}},
        {"PATHs first, then the list",
         {"-0", "--files-from=nul.list", "sub/b.torrent", "a.torrent"},
         "",
         {kB, kA, kA, kOdd, kB, c, kDash}},
        {"an empty list", {"--files-from", "-"}, "", {}},
    };
    for (const Case& c : cases) {
        const ProgramResult result = fixture.Run(c.arguments, &c.input);
        EXPECT_EQ(Lines(result.out), c.lines) << c.name;
        EXPECT_EQ(result.status, c.name[0] == 'l' ? 1 : 0) << c.name << ": " << result.err;
    }
}

TEST(CliLists, AListThatCannotBeOpenedOrReadIsAnError)
{
    const ListTree fixture;
    const ProgramResult missing = fixture.Run({"--files-from", "missing.list", "a.torrent"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "btmagnet-cli: missing.list: cannot open: No such file or directory\n");
    // Read error: what came before is converted, then the error line.
    const ProgramResult folder = fixture.Run({"--files-from", "sub", "a.torrent"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(Lines(folder.out), std::vector<std::string>{kA});
    EXPECT_EQ(folder.err, "btmagnet-cli: sub: cannot read: Is a directory\n");
}

// A FIFO or a socket named in a list fails as not-regular-file without being opened (one FIFO
// with no writer would hold the run for ever); in a folder of the list, they are passed over.
TEST(CliLists, AListedFifoOrSocketFailsUnopened)
{
    const ListTree fixture;
    fixture.tree.Fifo("fifo.torrent");
    fixture.tree.Fifo("walked/fifo.torrent");
    fixture.tree.File("walked/a.torrent", FixtureBytes("data/single_file.torrent"));
    for (const char* socketName : {"socket.torrent", "walked/socket.torrent"}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = fixture.tree.Path(socketName);
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(listening);
    }
    fixture.tree.File("special.list", "fifo.torrent\nsocket.torrent\na.torrent\nwalked\n");
    const std::string root = fixture.tree.Root();
    const ProgramResult result = RunProgram(kCli, {"--format=tsv", "--files-from", "special.list"}, [&root] {
        alarm(30);  // should the program open the FIFO, it ends then instead of waiting for ever
        EXPECT_EQ(chdir(root.c_str()), 0);
    });
    const std::string notRegular = "\t\t\tnot a regular file\t";
    const std::string walkedA =
        "walked/a.torrent\tnotes.txt\tmagnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc\t\t";
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{"fifo.torrent" + notRegular, "socket.torrent" + notRegular, kA, walkedA}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "btmagnet-cli: fifo.torrent: not a regular file\n"
                          "btmagnet-cli: socket.torrent: not a regular file\n");
}

// A list of lines with a zero byte in a line (a list separated by zero bytes, read without -0)
// is a usage error that names the line; the paths before it are converted.
TEST(CliLists, AZeroByteInALineIsAUsageErrorNamingTheLine)
{
    const ListTree fixture;
    fixture.tree.File("zero.list", std::string("a.torrent\n\nsub/b.torrent\0junk\nsub/c.torrent\n", 44));
    const ProgramResult result = fixture.Run({"--files-from", "zero.list"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(Lines(result.out), std::vector<std::string>{kA});
    EXPECT_EQ(result.err, "btmagnet-cli: zero.list: line 3 holds a zero byte, which no path can hold (a list "
                          "separated by zero bytes needs -0)\nTry 'btmagnet-cli --help' for more information.\n");
}

// Files, copies and failures in nested folders: enough paths that each of 8 shards gets some.
class ShardTree {
public:
    ShardTree()
    {
        const char* fixtures[] = {"data/single_file.torrent", "data/chinese_names.torrent", "data/web_seeds.torrent",
                                  "links/lt_v2_only.torrent"};
        for (int i = 0; i < 48; ++i)
            tree.File("d" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".torrent",
                      i % 11 == 3 ? std::string("broken") : FixtureBytes(fixtures[i % 4]));
    }
    std::vector<std::string> Arguments(const std::vector<std::string>& options) const
    {
        return Concat(Concat({"--format=tsv", "--summary"}, options), {tree.Root(), "missing.torrent"});
    }

    TempTree tree;
};

// The numbers of "btmagnet-cli: N files, S converted, F failed, D duplicates".
std::vector<int> SummaryCounts(const std::string& err)
{
    std::vector<int> counts(4, 0);
    const size_t at = err.rfind("btmagnet-cli: ");
    std::sscanf(err.c_str() + at, "btmagnet-cli: %d files, %d converted, %d failed, %d duplicates", &counts[0],
                &counts[1], &counts[2], &counts[3]);
    return counts;
}

TEST(CliShards, EightShardsShareNoFileAndTogetherAreTheWholeRun)
{
    const ShardTree fixture;
    const ProgramResult whole = RunProgram(kCli, fixture.Arguments({}));
    std::multiset<std::string> wholeLines;
    for (const std::string& line : Lines(whole.out))
        wholeLines.insert(line);
    ASSERT_EQ(wholeLines.size(), 49u);

    std::multiset<std::string> union_;
    std::vector<int> counted(4, 0);
    std::string errors;
    for (uint64_t k = 1; k <= 8; ++k) {
        const std::string shard = std::to_string(k) + "/8";
        const ProgramResult part = RunProgram(kCli, fixture.Arguments({"--shard", shard, "--jobs=3"}));
        const std::vector<std::string> lines = Lines(part.out);
        EXPECT_FALSE(lines.empty()) << shard;
        for (const std::string& line : lines) {
            // Exactly the files whose path's bytes, as the walk made them, hash to this shard.
            EXPECT_EQ(Fnv1a64(PathOf(line)) % 8, k - 1) << shard << ": " << line;
            union_.insert(line);
        }
        const std::vector<int> counts = SummaryCounts(part.err);
        for (size_t i = 0; i < 4; ++i)
            counted[i] += counts[i];
        EXPECT_EQ(part.status, counts[2] > 0 ? 1 : 0) << shard;
        errors += part.err.substr(0, part.err.rfind("btmagnet-cli: "));
    }
    EXPECT_EQ(union_, wholeLines);  // every line once: disjoint, and nothing missing
    EXPECT_EQ(counted[0], 49);
    EXPECT_EQ(counted[2], SummaryCounts(whole.err)[2]);
    // Each failure is told by its own shard only.
    std::multiset<std::string> wholeErrors;
    for (const std::string& line : Lines(whole.err.substr(0, whole.err.rfind("btmagnet-cli: "))))
        wholeErrors.insert(line);
    std::multiset<std::string> shardErrors;
    for (const std::string& line : Lines(errors))
        shardErrors.insert(line);
    EXPECT_EQ(shardErrors, wholeErrors);

    // One shard of one is the whole run.
    EXPECT_EQ(RunProgram(kCli, fixture.Arguments({"--shard=1/1"})).out, whole.out);
}

// Copies of one torrent (also with other trackers), a file that does not convert, and a second
// copy of the first file in a later folder.
class UniqueTree {
public:
    UniqueTree()
    {
        const std::string info = "4:infod6:lengthi1e4:name1:x12:piece lengthi16384e6:pieces20:xxxxxxxxxxxxxxxxxxxxe";
        tree.File("a.torrent", FixtureBytes("data/single_file.torrent"));
        tree.File("a_copy.torrent", FixtureBytes("data/single_file.torrent"));
        tree.File("b.torrent", FixtureBytes("data/chinese_names.torrent"));
        tree.File("broken.torrent", "broken");
        tree.File("t1.torrent", "d8:announce9:http://x/" + info + "e");
        tree.File("t2.torrent", "d8:announce9:http://y/" + info + "e");
        tree.File("z/a_again.torrent", FixtureBytes("data/single_file.torrent"));
    }
    std::string Path(const std::string& name) const { return tree.Path(name); }

    TempTree tree;
};

TEST(CliUnique, ACopyOfAnEarlierFilesLinkPrintsNothingAndInJsonSaysWhichFile)
{
    const UniqueTree fixture;
    const std::vector<std::string> firsts = {"a.torrent", "b.torrent", "broken.torrent", "t1.torrent"};
    for (const char* format : {"link", "tsv", "json"}) {
        for (const char* full : {"--full", "--format=link"}) {  // the full links of t1 and t2 differ
            const auto arguments = [&](const std::vector<std::string>& options) {
                return Concat(Concat({full, std::string("--format=") + format}, options), {fixture.tree.Root()});
            };
            const std::vector<std::string> plain = Lines(RunProgram(kCli, arguments({})).out);
            const std::string shown = std::string(format) + " " + full;
            for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
                const ProgramResult unique = RunProgram(kCli, arguments({"--unique", jobs}));
                EXPECT_EQ(unique.status, 1) << shown;  // broken.torrent
                EXPECT_EQ(unique.err, "btmagnet-cli: " + fixture.Path("broken.torrent") +
                                          ": not bencode (decoding stopped at byte 0)\n")
                    << shown;
                std::vector<std::string> expected;
                for (const std::string& line : plain) {
                    const bool first = std::any_of(firsts.begin(), firsts.end(), [&](const std::string& name) {
                        return line.find(fixture.Path(name)) != std::string::npos;
                    });
                    if (std::string(format) != "json") {
                        if (first || line.find(fixture.tree.Root()) == std::string::npos)
                            expected.push_back(line);  // the link format names no path: checked below
                        continue;
                    }
                    const std::string of = line.find("/t2.torrent") != std::string::npos ? "t1.torrent" : "a.torrent";
                    expected.push_back(first ? line
                                             : line.substr(0, line.size() - 1) + ",\"duplicateOf\":\"" +
                                                   fixture.Path(of) + "\"}");
                }
                if (std::string(format) == "link")
                    expected = {plain[0], plain[2], plain[3]};  // a, b, t1 (broken prints nothing)
                EXPECT_EQ(Lines(unique.out), expected) << shown << " " << jobs;
            }
        }
    }
}

}  // namespace
