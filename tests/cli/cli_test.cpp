// btmagnet-cli run as a program on fixture trees: the exact bytes of each format, the order
// whatever the number of jobs, exit statuses, standard error and usage errors; and the text of
// the progress line, which only shows on a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "tests/cli/cli_test_support.h"
#include "tests/cli/run_program.h"
#include "tests/walk/temp_tree.h"

namespace {

// A single-file torrent of length 1 with the given name and, before "info", the given
// "creation date" integer.
std::string DatedTorrent(std::string_view name, std::string_view creationDate)
{
    return "d13:creation datei" + std::string(creationDate) + "e4:infod6:lengthi1e4:name" +
           std::to_string(name.size()) + ":" + std::string(name) +
           "12:piece lengthi16384e6:pieces20:" + std::string(20, 'x') + "ee";
}

// Every kind of file a batch meets: torrents found in any letter case, a GBK name, a v2-only
// torrent, a name and a path with the characters the formats escape, a GBK path, creation
// dates of 0 and below 0, a file that is no bencode, one without an info dictionary, a hidden
// folder and a file the walk passes over. The arguments add a file named without ".torrent"
// and a path that does not exist.
class FixtureTree {
public:
    FixtureTree()
    {
        tree.File("a.torrent", FixtureBytes("data/single_file.torrent"));
        tree.File("B.TORRENT", FixtureBytes("data/chinese_names.torrent"));
        tree.File("broken.torrent", "not bencode");
        tree.File("no_info.torrent", "d3:fooi1ee");
        tree.File("notes.txt", "d3:fooi1ee");
        tree.File("plain", FixtureBytes("data/web_seeds.torrent"));
        tree.File(".hidden/skip.torrent", TorrentBytes("skip"));
        tree.File("sub/gbk.torrent", FixtureBytes("links/gbk_name.torrent"));
        tree.File("sub/v2.torrent", FixtureBytes("links/lt_v2_only.torrent"));
        tree.File("sub/tab\t\"q\\.torrent", DatedTorrent("line\nname\t\"q\"\\\x01", "0"));
        tree.File("sub/\xd6\xd0\xce\xc4.torrent", DatedTorrent("gbk-path", "-5"));
    }

    std::vector<std::string> Arguments() const { return {tree.Root(), tree.Path("plain"), "missing.torrent"}; }

    TempTree tree;
};

constexpr char kLinks[] = "magnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc\n"
                          "magnet:?xt=urn:btih:294a009f112b35fd6dabba025723551d081a3ab7\n"
                          "magnet:?xt=urn:btih:374a96aae32fdee77d35e4f6e521a0c336187c4e\n"
                          "magnet:?xt=urn:btih:aac17e008e7046939d0711922ce1582bb028161f\n"
                          "magnet:?xt=urn:btmh:1220fcae2919d3e71341dae2da6ce1aca92c4faeb672c29c632bac2e417c4e3021a2\n"
                          "magnet:?xt=urn:btih:61726ed6d249c31617fc55eb3608958d852abcc3\n"
                          "magnet:?xt=urn:btih:5766ed3f63e16c65ae8209daaab9d4d0c3e980b5\n";

constexpr char kFullLinks[] =
    "magnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc&dn=notes.txt&xl=100000&tr=http%3A%2F%2Ftracker."
    "example.org%3A6969%2Fannounce\n"
    "magnet:?xt=urn:btih:294a009f112b35fd6dabba025723551d081a3ab7&dn=%E4%B8%AD%E6%96%87%E8%B5%84%E6%96%99&xl=6000&tr="
    "http%3A%2F%2Ftracker.example.org%2Fannounce\n"
    "magnet:?xt=urn:btih:374a96aae32fdee77d35e4f6e521a0c336187c4e&dn=%E4%B8%AD%E6%96%87%E5%90%8D%E7%A7%B0.txt&xl=5&tr="
    "http%3A%2F%2Ft1.example.org%2Fannounce\n"
    "magnet:?xt=urn:btih:aac17e008e7046939d0711922ce1582bb028161f&dn=line%0Aname%09%22q%22%5C%01&xl=1\n"
    "magnet:?xt=urn:btmh:1220fcae2919d3e71341dae2da6ce1aca92c4faeb672c29c632bac2e417c4e3021a2&dn=v2%20only&xl=50000&tr="
    "udp%3A%2F%2Ft2.example.org%3A6969%2Fannounce&tr=http%3A%2F%2Ft3.example.org%2Fannounce\n"
    "magnet:?xt=urn:btih:61726ed6d249c31617fc55eb3608958d852abcc3&dn=gbk-path&xl=1\n"
    "magnet:?xt=urn:btih:5766ed3f63e16c65ae8209daaab9d4d0c3e980b5&dn=seeded.bin&xl=40000&tr=http%3A%2F%2Ftracker."
    "example.org%2Fannounce&ws=http%3A%2F%2Fseed1.example.org%2Ffiles%2Fseeded.bin&ws=http%3A%2F%2Fseed2.example.org%"
    "2Fseeded.bin\n";

// The path keeps its bytes (the GBK one too); the name is UTF-8.
constexpr char kTsv[] =
    "{root}/a.torrent\tnotes.txt\tmagnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc\t\t\n"
    "{root}/B.TORRENT\t中文资料\tmagnet:?xt=urn:btih:294a009f112b35fd6dabba025723551d081a3ab7\t\t\n"
    "{root}/broken.torrent\t\t\tnot bencode (decoding stopped at byte 0)\t\n"
    "{root}/no_info.torrent\t\t\tno info dictionary\t\n"
    "{root}/sub/gbk.torrent\t中文名称.txt\tmagnet:?xt=urn:btih:374a96aae32fdee77d35e4f6e521a0c336187c4e\t\t\n"
    "{root}/sub/"
    "tab\\t\"q\\\\.torrent\tline\\nname\\t\"q\"\\\\\\x01\tmagnet:?xt=urn:btih:"
    "aac17e008e7046939d0711922ce1582bb028161f\t\t\n"
    "{root}/sub/v2.torrent\tv2 "
    "only\tmagnet:?xt=urn:btmh:1220fcae2919d3e71341dae2da6ce1aca92c4faeb672c29c632bac2e417c4e3021a2\t\t\n"
    "{root}/sub/\xd6\xd0\xce\xc4.torrent\tgbk-path\tmagnet:?xt=urn:btih:61726ed6d249c31617fc55eb3608958d852abcc3\t\t\n"
    "{root}/plain\tseeded.bin\tmagnet:?xt=urn:btih:5766ed3f63e16c65ae8209daaab9d4d0c3e980b5\t\t\n"
    "missing.torrent\t\t\tcannot open: No such file or directory\t\n";

// The GBK path is read as the window reads it, and its bytes come beside it; dates are UTC, null
// when absent or negative. Files without padding, a single-file torrent's one file among them;
// the v2-only torrent's pieces are its files' (20000 and 30000 bytes in pieces of 16384: 2 + 2).
constexpr char kJson[] =
    "{\"path\":\"{root}/a.torrent\",\"name\":\"notes.txt\",\"version\":\"v1\",\"infoHash\":\"bb1e98d54511"
    "2ab13cc9ca72460056e32cc32dbc\",\"infoHashV2\":null,\"storedInfoHash\":\"bb1e98d545112ab13cc9ca724600"
    "56e32cc32dbc\",\"link\":\"magnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc\",\"fullLink"
    "\":\"magnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc&dn=notes.txt&xl=100000&tr=http%3A%"
    "2F%2Ftracker.example.org%3A6969%2Fannounce\",\"totalLength\":100000,\"pieceLength\":65536,\"pieceCou"
    "nt\":2,\"private\":false,\"files\":[{\"path\":[\"notes.txt\"],\"length\":100000}],\"creationDate\":"
    "\"2026-12-11T12:39:15Z\",\"failure\":null,\"warnings\":[]}\n"
    "{\"path\":\"{root}/B.TORRENT\",\"name\":\"中文资料\",\"version\":\"v1\",\"infoHash\":\"294a009f112b35fd6"
    "dabba025723551d081a3ab7\",\"infoHashV2\":null,\"storedInfoHash\":\"294a009f112b35fd6dabba025723551d0"
    "81a3ab7\",\"link\":\"magnet:?xt=urn:btih:294a009f112b35fd6dabba025723551d081a3ab7\",\"fullLink\":\"m"
    "agnet:?xt=urn:btih:294a009f112b35fd6dabba025723551d081a3ab7&dn=%E4%B8%AD%E6%96%87%E8%B5%84%E6%96%99&"
    "xl=6000&tr=http%3A%2F%2Ftracker.example.org%2Fannounce\",\"totalLength\":6000,\"pieceLength\":32768,"
    "\"pieceCount\":1,\"private\":false,\"files\":[{\"path\":[\"封面.jpg\"],\"length\":2000},{\"path\":[\"第"
    "一章\",\"说明.txt\"],\"length\":4000}],\"creationDate\":\"2026-12-11T12:39:15Z\",\"failure\":null,\"warn"
    "ings\":[]}\n"
    "{\"path\":\"{root}/broken.torrent\",\"name\":\"\",\"version\":null,\"infoHash\":null,\"infoHashV2\":"
    "null,\"storedInfoHash\":null,\"link\":\"\",\"fullLink\":\"\",\"totalLength\":0,\"pieceLength\":0,\"p"
    "ieceCount\":0,\"private\":false,\"files\":[],\"creationDate\":null,\"failure\":{\"code\":\"not-benco"
    "de\",\"reason\":\"not bencode (decoding stopped at byte 0)\"},\"warnings\":[]}\n"
    "{\"path\":\"{root}/no_info.torrent\",\"name\":\"\",\"version\":null,\"infoHash\":null,\"infoHashV2\""
    ":null,\"storedInfoHash\":null,\"link\":\"\",\"fullLink\":\"\",\"totalLength\":0,\"pieceLength\":0,\""
    "pieceCount\":0,\"private\":false,\"files\":[],\"creationDate\":null,\"failure\":{\"code\":\"no-info"
    "\",\"reason\":\"no info dictionary\"},\"warnings\":[]}\n"
    "{\"path\":\"{root}/sub/gbk.torrent\",\"name\":\"中文名称.txt\",\"version\":\"v1\",\"infoHash\":\"374a96a"
    "ae32fdee77d35e4f6e521a0c336187c4e\",\"infoHashV2\":null,\"storedInfoHash\":\"374a96aae32fdee77d35e4f"
    "6e521a0c336187c4e\",\"link\":\"magnet:?xt=urn:btih:374a96aae32fdee77d35e4f6e521a0c336187c4e\",\"full"
    "Link\":\"magnet:?xt=urn:btih:374a96aae32fdee77d35e4f6e521a0c336187c4e&dn=%E4%B8%AD%E6%96%87%E5%90%8D"
    "%E7%A7%B0.txt&xl=5&tr=http%3A%2F%2Ft1.example.org%2Fannounce\",\"totalLength\":5,\"pieceLength\":163"
    "84,\"pieceCount\":1,\"private\":false,\"files\":[{\"path\":[\"中文名称.txt\"],\"length\":5}],\"creationD"
    "ate\":null,\"failure\":null,\"warnings\":[]}\n"
    "{\"path\":\"{root}/sub/tab\\t\\\"q\\\\.torrent\",\"name\":\"line\\n"
    "name\\t\\\"q\\\"\\\\\\u0001\",\"version\":\"v1\",\"infoHash\":\"aac17e008e7046939d0711922ce1582bb028"
    "161f\",\"infoHashV2\":null,\"storedInfoHash\":\"aac17e008e7046939d0711922ce1582bb028161f\",\"link\":"
    "\"magnet:?xt=urn:btih:aac17e008e7046939d0711922ce1582bb028161f\",\"fullLink\":\"magnet:?xt=urn:btih:"
    "aac17e008e7046939d0711922ce1582bb028161f&dn=line%0Aname%09%22q%22%5C%01&xl=1\",\"totalLength\":1,\"p"
    "ieceLength\":16384,\"pieceCount\":1,\"private\":false,\"files\":[{\"path\":[\"line\\n"
    "name\\t\\\"q\\\"\\\\\\u0001\"],\"length\":1}],\"creationDate\":\"1970-01-01T00:00:00Z\",\"failure\":"
    "null,\"warnings\":[]}\n"
    "{\"path\":\"{root}/sub/v2.torrent\",\"name\":\"v2 only\",\"version\":\"v2\",\"infoHash\":\"f55d8c165"
    "4ac531a4429b9e8ecadc9a7bb9a34ac\",\"infoHashV2\":\"fcae2919d3e71341dae2da6ce1aca92c4faeb672c29c632ba"
    "c2e417c4e3021a2\",\"storedInfoHash\":null,\"link\":\"magnet:?xt=urn:btmh:1220fcae2919d3e71341dae2da6"
    "ce1aca92c4faeb672c29c632bac2e417c4e3021a2\",\"fullLink\":\"magnet:?xt=urn:btmh:1220fcae2919d3e71341d"
    "ae2da6ce1aca92c4faeb672c29c632bac2e417c4e3021a2&dn=v2%20only&xl=50000&tr=udp%3A%2F%2Ft2.example.org%"
    "3A6969%2Fannounce&tr=http%3A%2F%2Ft3.example.org%2Fannounce\",\"totalLength\":50000,\"pieceLength\":"
    "16384,\"pieceCount\":4,\"private\":false,\"files\":[{\"path\":[\"one.txt\"],\"length\":20000},{\"pat"
    "h\":[\"two.txt\"],\"length\":30000}],\"creationDate\":null,\"failure\":null,\"warnings\":[]}\n"
    "{\"path\":\"{root}/sub/中文.torrent\",\"pathBytes\":\"{rootHex}2f7375622fd6d0cec42e746f7272656e74\",\""
    "name\":\"gbk-path\",\"version\":\"v1\",\"infoHash\":\"61726ed6d249c31617fc55eb3608958d852abcc3\",\"i"
    "nfoHashV2\":null,\"storedInfoHash\":\"61726ed6d249c31617fc55eb3608958d852abcc3\",\"link\":\"magnet:?"
    "xt=urn:btih:61726ed6d249c31617fc55eb3608958d852abcc3\",\"fullLink\":\"magnet:?xt=urn:btih:61726ed6d2"
    "49c31617fc55eb3608958d852abcc3&dn=gbk-path&xl=1\",\"totalLength\":1,\"pieceLength\":16384,\"pieceCou"
    "nt\":1,\"private\":false,\"files\":[{\"path\":[\"gbk-path\"],\"length\":1}],\"creationDate\":null,\""
    "failure\":null,\"warnings\":[]}\n"
    "{\"path\":\"{root}/plain\",\"name\":\"seeded.bin\",\"version\":\"v1\",\"infoHash\":\"5766ed3f63e16c6"
    "5ae8209daaab9d4d0c3e980b5\",\"infoHashV2\":null,\"storedInfoHash\":\"5766ed3f63e16c65ae8209daaab9d4d"
    "0c3e980b5\",\"link\":\"magnet:?xt=urn:btih:5766ed3f63e16c65ae8209daaab9d4d0c3e980b5\",\"fullLink\":"
    "\"magnet:?xt=urn:btih:5766ed3f63e16c65ae8209daaab9d4d0c3e980b5&dn=seeded.bin&xl=40000&tr=http%3A%2F%"
    "2Ftracker.example.org%2Fannounce&ws=http%3A%2F%2Fseed1.example.org%2Ffiles%2Fseeded.bin&ws=http%3A%2"
    "F%2Fseed2.example.org%2Fseeded.bin\",\"totalLength\":40000,\"pieceLength\":65536,\"pieceCount\":1,\""
    "private\":false,\"files\":[{\"path\":[\"seeded.bin\"],\"length\":40000}],\"creationDate\":null,\"fai"
    "lure\":null,\"warnings\":[]}\n"
    "{\"path\":\"missing.torrent\",\"name\":\"\",\"version\":null,\"infoHash\":null,\"infoHashV2\":null,"
    "\"storedInfoHash\":null,\"link\":\"\",\"fullLink\":\"\",\"totalLength\":0,\"pieceLength\":0,\"pieceC"
    "ount\":0,\"private\":false,\"files\":[],\"creationDate\":null,\"failure\":{\"code\":\"cannot-open\","
    "\"reason\":\"cannot open: No such file or directory\"},\"warnings\":[]}\n";

// Every format writes the same lines on standard error, one for each file that did not convert.
constexpr char kErrors[] = "btmagnet-cli: {root}/broken.torrent: not bencode (decoding stopped at byte 0)\n"
                           "btmagnet-cli: {root}/no_info.torrent: no info dictionary\n"
                           "btmagnet-cli: missing.torrent: cannot open: No such file or directory\n";

TEST(CliFormats, EachFormatGivesItsExactBytesAndTheSameErrors)
{
    const FixtureTree fixture;
    const std::string& root = fixture.tree.Root();
    struct Case {
        std::vector<std::string> options;
        const char* out;
    };
    const Case cases[] = {
        {{}, kLinks},
        {{"--format=link", "-j", "1"}, kLinks},
        {{"--full"}, kFullLinks},
        {{"--format=tsv"}, kTsv},
        {{"--format", "json", "--jobs", "3"}, kJson},
    };
    for (const Case& c : cases) {
        const ProgramResult result = RunProgram(kCli, Concat(c.options, fixture.Arguments()));
        const std::string shown = c.options.empty() ? "(no options)" : c.options[0];
        EXPECT_EQ(result.out, WithRoot(c.out, root)) << shown;
        EXPECT_EQ(result.err, WithRoot(kErrors, root)) << shown;
        EXPECT_EQ(result.status, 1) << shown;
    }
}

// Files of very different sizes, so that with several jobs later files finish first; broken
// files among them, so that standard error keeps the order too.
TEST(CliOrder, OneJobAndFourJobsWriteTheSameBytesInTheWalksOrder)
{
    TempTree tree;
    std::string expectedPaths;
    for (const char* folder : {"d0", "d1/deeper", "d2"}) {
        for (int i = 0; i < 40; ++i) {
            const std::string relative = std::string(folder) + "/f" + std::to_string(100 + i) + ".torrent";
            if (i % 9 == 4) {
                tree.File(relative, "d4:infoi1ee");  // not a dictionary under "info": loads, no name
            } else if (i % 7 == 3) {
                tree.File(relative, "broken");
            } else {
                const size_t pieces = i % 5 == 0 ? 100000 : 1;  // 2 MB of piece hashes, or 20 bytes
                tree.File(relative, "d4:infod6:lengthi1e4:name1:x12:piece lengthi16384e6:pieces" +
                                        std::to_string(pieces * 20) + ":" + std::string(pieces * 20, 'x') + "ee");
            }
            expectedPaths += tree.Path(relative) + "\n";
        }
    }
    const ProgramResult one = RunProgram(kCli, {"--format=tsv", "--jobs", "1", tree.Root()});
    const ProgramResult four = RunProgram(kCli, {"--format=tsv", "--jobs", "4", tree.Root()});
    EXPECT_EQ(one.out, four.out);
    EXPECT_EQ(one.err, four.err);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(four.status, 1);
    std::string paths;
    for (size_t start = 0; start < four.out.size();) {
        const size_t end = four.out.find('\n', start);
        paths += four.out.substr(start, four.out.find('\t', start) - start) + "\n";
        start = end + 1;
    }
    EXPECT_EQ(paths, expectedPaths);
}

TEST(CliExit, StatusAndStreamsForEachOutcome)
{
    TempTree tree;
    tree.File("good.torrent", TorrentBytes("good"));
    tree.File("bad.torrent", "i1e");
    tree.Folder("empty");
    const std::string good = "magnet:?xt=urn:btih:6a066bdbdee263b99928db60a11de3734df1f3f7\n";  // SHA-1 of its info
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{tree.Path("good.torrent")}, 0, good, ""},
        {{tree.Path("empty")}, 0, "", ""},
        {{tree.Path("good.torrent"), tree.Path("bad.torrent")},
         1,
         good,
         "btmagnet-cli: " + tree.Path("bad.torrent") + ": the top level is not a dictionary\n"},
        {{tree.Path("empty"), tree.Path("empty/none.torrent")},
         1,
         "",
         "btmagnet-cli: " + tree.Path("empty/none.torrent") + ": cannot open: No such file or directory\n"},
        // After "--" a name that begins with "-" is a path.
        {{"--", "-dash.torrent"}, 1, "", "btmagnet-cli: -dash.torrent: cannot open: No such file or directory\n"},
        {{"--version"}, 0, "btmagnet-cli 0.1.0\n", ""},
    };
    for (const Case& c : cases) {
        const ProgramResult result = RunProgram(kCli, c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments[0];
        EXPECT_EQ(result.out, c.out) << c.arguments[0];
        EXPECT_EQ(result.err, c.err) << c.arguments[0];
    }
}

// A file changed a moment before the program reads it converts, with a warning in every format
// and the exit status of a good file; on the real clock, as a user runs it.
TEST(CliExit, AFileChangedAMomentAgoConvertsWithAWarning)
{
    TempTree tree;
    tree.File("fresh.torrent", TorrentBytes("good"));
    const std::string path = tree.Path("fresh.torrent");
    const std::string link = "magnet:?xt=urn:btih:6a066bdbdee263b99928db60a11de3734df1f3f7";
    const std::string warning =
        "btmagnet-cli: " + path + ": warning: the file was changed a moment ago and may still be being written\n";
    const auto realClock = [] { unsetenv("BTMAGNET_CLI_NOW"); };
    const ProgramResult plain = RunProgram(kCli, {path}, realClock);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, link + "\n");
    EXPECT_EQ(plain.err, warning);
    const ProgramResult tsv = RunProgram(kCli, {"--format=tsv", path}, realClock);
    EXPECT_EQ(tsv.out, path + "\tgood\t" + link + "\t\trecently-modified\n");
    const ProgramResult json = RunProgram(kCli, {"--format=json", path}, realClock);
    EXPECT_NE(json.out.find("\"warnings\":[\"recently-modified\"]}"), std::string::npos) << json.out;
    EXPECT_EQ(json.err, warning);
}

// A torrent whose maker chose its name and its file's name to drive the terminal (the window's
// title, the clipboard, a C1 CSI, a right-to-left override): no format writes a control as it is.
TEST(CliDiagnostics, NoNameCanDriveTheTerminal)
{
    TempTree tree;
    const std::string hostile = "\x1b]0;t\x07\x1b]52;c;eA==\x07\xc2\x9b"
                                "2J\x7f\xe2\x80\xae";
    tree.File("in/" + hostile + ".torrent", DatedTorrent(hostile, "0"));
    tree.File("in/" + hostile + "bad.torrent", "x");
    const ProgramResult tsv = RunProgram(kCli, {"--format=tsv", tree.Path("in")});
    const ProgramResult json = RunProgram(kCli, {"--format=json", tree.Path("in")});
    const std::string tsvName = "\\x1b]0;t\\x07\\x1b]52;c;eA==\\x07\\xc2\\x9b2J\\x7f\xe2\x80\xae";
    const std::string jsonName = "\\u001b]0;t\\u0007\\u001b]52;c;eA==\\u0007\\u009b2J\\u007f\\u202e";
    EXPECT_NE(tsv.out.find(tree.Path("in/") + tsvName + ".torrent\t" + tsvName + "\tmagnet:"), std::string::npos)
        << tsv.out;
    EXPECT_NE(json.out.find("\"name\":\"" + jsonName + "\""), std::string::npos) << json.out;
    const std::string quotedBad =
        "'" + tree.Path("in/") +
        "'$'\\033'']0;t'$'\\a\\033'']52;c;eA=='$'\\a\\302\\233''2J'$'\\177\\342\\200\\256''bad.torrent'";
    EXPECT_EQ(tsv.err, "btmagnet-cli: " + quotedBad + ": not bencode (decoding stopped at byte 0)\n");
    for (const std::string& written : {tsv.out, tsv.err, json.out, json.err}) {
        const bool control = std::any_of(written.begin(), written.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7f;
        });
        EXPECT_FALSE(control) << written;
        EXPECT_EQ(written.find("\xc2\x9b"), std::string::npos) << written;
    }
    EXPECT_EQ(json.out.find("\xe2\x80\xae"), std::string::npos);
}

// --partial-ok: a file that fails or may be cut short is a line of the output and leaves the
// status 0; what fails the run itself (the list, the output, a usage error) does not.
TEST(CliExit, PartialOkLeavesFileFailuresAtZeroButNotTheRunsOwn)
{
    TempTree tree;
    tree.File("good.torrent", TorrentBytes("good"));
    tree.File("bad.torrent", "i1e");
    const std::string whole = TorrentBytes("cut");
    tree.File("cut.torrent", whole.substr(0, whole.size() - 1));
    const std::string good = tree.Path("good.torrent");
    const std::string bad = tree.Path("bad.torrent");
    const std::string cut = tree.Path("cut.torrent");
    const std::string badError = "btmagnet-cli: " + bad + ": the top level is not a dictionary\n";
    const std::string badTsv = bad + "\t\t\tthe top level is not a dictionary\t\n";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string outPart;  // a line the output holds
        std::string errPart;  // a line standard error holds
    };
    const Case cases[] = {
        {{"--format=tsv", good, bad}, 1, badTsv, badError},
        {{"--partial-ok", "--format=tsv", good, bad}, 0, badTsv, badError},
        {{"--partial-ok", "--format=json", bad}, 0, "\"failure\":{\"code\":\"not-dictionary\"", badError},
        {{"--partial-ok", cut}, 0, "magnet:?xt=urn:btih:", ": warning: the file ends inside an unfinished value"},
        {{"--partial-ok", tree.Path("missing.torrent")}, 0, "", ": cannot open: No such file or directory\n"},
        {{"--partial-ok", "--files-from", tree.Path("no-list"), good}, 1, "", "no-list: cannot open"},
        {{"--partial-ok", "-o", tree.Path("no-folder/out.txt"), good}, 1, "", "no-folder/out.txt: "},
        {{"--partial-ok", "--bogus", good}, 2, "", "unrecognized option '--bogus'"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = RunProgram(kCli, c.arguments);
        const std::string label = c.arguments[0] + " " + c.arguments[1];
        EXPECT_EQ(result.status, c.status) << label;
        EXPECT_NE(result.out.find(c.outPart), std::string::npos) << label << "\n" << result.out;
        EXPECT_NE(result.err.find(c.errPart), std::string::npos) << label << "\n" << result.err;
    }
}

// The walk reaches folders whose paths pass PATH_MAX, and each file is opened by its name in its
// open folder: every one converts, however long its path.
TEST(CliExit, FilesPastPathMaxConvertThroughTheirFolder)
{
    TempTree tree;
    const std::string name(100, 'n');
    const int depth = 45;
    const std::string deepest = MakeChain(tree.Root(), name, depth, TorrentBytes("deep"));
    ASSERT_GT(deepest.size(), static_cast<size_t>(PATH_MAX));
    const ProgramResult result = RunProgram(kCli, {"--jobs", "2", "--format=tsv", tree.Root()});
    RemoveChain(tree.Root(), name, depth);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), depth);
    EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1, deepest.size() + 10),
              deepest + "t.torrent\t");
}

TEST(CliUsage, HelpGoesToStandardOutputAndExitsZero)
{
    const ProgramResult result = RunProgram(kCli, {"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const char* part : {"Usage: btmagnet-cli [OPTIONS] [PATH...]", "--full", "--format", "--jobs", "--version",
                             "\"\\\" is written \"\\\\\"", "Exit status: 0"})
        EXPECT_NE(result.out.find(part), std::string::npos)
            << part;  // The option list shows the options as they are typed, without the parser's own notes.
    // The parser's own name for a text argument, TEXT, is a leftover everywhere but where an
    // option names its argument so (--match TEXT).
    std::string options = result.out.substr(0, result.out.find("\n\n", result.out.find("Options:")));
    const size_t match = options.find("--match TEXT");
    ASSERT_NE(match, std::string::npos);
    options.erase(match + 8, 4);
    for (const char* part : {"{false}", "TEXT", "{", "}"})
        EXPECT_EQ(options.find(part), std::string::npos) << part;
    for (const char* part : {"\n  PATH ...  ", "\n  --summary,--no-summary  "})
        EXPECT_NE(result.out.find(part), std::string::npos) << part;
}

TEST(CliUsage, ErrorsSayWhatIsWrongInOneLineThenPointToHelp)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{}, "missing PATH operand"},
        {{"--full"}, "missing PATH operand"},
        // An unknown option is named before any other fault.
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1", "a.torrent"}, "unrecognized option '--bogus=1'"},
        {{"-x", "a.torrent"}, "invalid option -- 'x'"},
        {{"--format=xml", "a.torrent"},
         "invalid argument 'xml' for '--format' (valid arguments: 'link', 'tsv', 'json')"},
        {{"--format"}, "option '--format' requires an argument"},
        {{"a.torrent", "-j"}, "option '--jobs' requires an argument"},
        {{"--full=yes", "a.torrent"}, "option '--full' doesn't allow an argument"},
        {{"-j", "abc", "a.torrent"}, "invalid number of jobs: 'abc'"},
        {{"--jobs", "0", "a.torrent"}, "invalid number of jobs: '0'"},
        {{"--jobs=1025", "a.torrent"}, "invalid number of jobs: '1025'"},
        {{"--jobs", "-1", "a.torrent"}, "invalid number of jobs: '-1'"},
        // A value that would break the line is quoted as a shell word.
        {{"--jobs", "1\n2", "a.torrent"}, "invalid number of jobs: '1'$'\\n''2'"},
        {{"--jobs", "1\n\x1b", "a.torrent"}, "invalid number of jobs: '1'$'\\n\\033'"},
        {{"--shard", "0/8", "a.torrent"}, "invalid shard: '0/8' (K/N with 1 <= K <= N)"},
        {{"--shard=9/8", "a.torrent"}, "invalid shard: '9/8' (K/N with 1 <= K <= N)"},
        {{"--shard", "1-8", "a.torrent"}, "invalid shard: '1-8' (K/N with 1 <= K <= N)"},
        {{"a.torrent", "--shard"}, "option '--shard' requires an argument"},
        {{"--files-from"}, "option '--files-from' requires an argument"},
        {{"--unique=yes", "a.torrent"}, "option '--unique' doesn't allow an argument"},
        // Standard input is read once: as one PATH, or as the list.
        {{"-", "a.torrent", "-"}, "'-' (standard input) given more than once"},
        {{"--files-from", "-", "-"},
         "standard input holds the list of paths (--files-from -), so '-' cannot be a PATH"},
        {{"-0", "a.torrent"}, "option '--null' needs a list (--files-from FILE)"},
        {{"--hash=sha1", "a.torrent"}, "invalid argument 'sha1' for '--hash' (valid arguments: 'canonical', 'stored')"},
        {{"--encoding", "klingon", "a.torrent"}, "unknown encoding: 'klingon'"},
        {{"--encoding=GBK//IGNORE", "a.torrent"}, "unknown encoding: 'GBK//IGNORE'"},
        {{"--tracker", "", "a.torrent"}, "invalid tracker URL: ''"},
        {{"a.torrent", "--tracker"}, "option '--tracker' requires an argument"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = RunProgram(kCli, c.arguments);
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(result.status, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_EQ(result.err, "btmagnet-cli: " + c.message + "\nTry 'btmagnet-cli --help' for more information.\n")
            << shown;
    }
}

// As with the GNU tools, the last of an option given twice counts.
TEST(CliUsage, AnOptionGivenTwiceTakesItsLastValue)
{
    const std::string fixture = std::string(BTMAGNET_FIXTURES) + "/data/single_file.torrent";
    const ProgramResult twice = RunProgram(kCli, {"--format=json", "--format", "tsv", "-j", "9", "-j2", fixture});
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(twice.out, RunProgram(kCli, {"--format=tsv", fixture}).out);
}

// A name can hold anything but "/" and NUL: each diagnostic stays one line, and pasted into a
// shell the quoted path names the file again.
TEST(CliDiagnostics, PathsAreQuotedAsShellWords)
{
    TempTree tree;
    tree.File("line\nbreak.torrent", "broken");
    tree.File("\x1b[2Jclear.torrent", "broken");
    tree.File("it's.torrent", "broken");
    tree.File("\xd6\xd0.torrent", "broken");
    const ProgramResult result = RunProgram(kCli, {"--jobs", "1", tree.Root()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    const char* expected =
        "btmagnet-cli: '{root}/'$'\\033''[2Jclear.torrent': not bencode (decoding stopped at byte 0)\n"
        "btmagnet-cli: \"{root}/it's.torrent\": not bencode (decoding stopped at byte 0)\n"
        "btmagnet-cli: '{root}/line'$'\\n''break.torrent': not bencode (decoding stopped at byte 0)\n"
        "btmagnet-cli: '{root}/'$'\\326\\320''.torrent': not bencode (decoding stopped at byte 0)\n";
    EXPECT_EQ(result.err, WithRoot(expected, tree.Root()));
}

TEST(ProgressText, FitsTheTerminalAndShowsNoControlCharacters)
{
    struct Case {
        uint64_t files;
        double seconds;
        std::string folder;
        size_t width;
        std::string expected;
    };
    const Case cases[] = {
        {1500, 2.0, "/data/t/", 80, "1500 files, 750 files/s, searching /data/t/"},
        {3, 0.0, "", 80, "3 files, 0 files/s"},
        {10, 1.0, "/a/line\nbreak\t/", 80, "10 files, 10 files/s, searching /a/line?break?/"},
        // The start of a long folder goes; the line stays one column short of the width.
        {10, 1.0, "/very/long/folder/name/", 40, "10 files, 10 files/s, searching ...ame/"},
        // A cut never splits a UTF-8 character.
        {10, 1.0, "/中文中文/", 40, "10 files, 10 files/s, searching ...文/"},
        {10, 1.0, "/中文中文/", 38, "10 files, 10 files/s, searching .../"},
        {10, 1.0, "/x/", 10, "10 files,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressText(c.files, c.seconds, c.folder, c.width), c.expected) << c.folder << " " << c.width;
}

}  // namespace
