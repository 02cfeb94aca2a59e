// btmagnet-cli --archives on archives made in the test: each format's members in the archive's
// order and under their names, what is passed over, and what a hostile archive cannot do.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bencode/file_bytes.h"
#include "tests/cli/cli_test_support.h"
#include "tests/cli/run_program.h"
#include "tests/support/archive_writer.h"
#include "tests/walk/temp_tree.h"

namespace {

const std::string kLinkA = "magnet:?xt=urn:btih:3e4563f4994f40610251ef9c7e6c90533b688b5e";
const std::string kLinkB = "magnet:?xt=urn:btih:50e2306a31d9ddd119416121d28308ec7e1e52b7";

// The TSV line of a member holding TorrentBytes(name), whose link is `link`.
std::string Row(const std::string& path, const std::string& name, const std::string& link)
{
    return path + "\t" + name + "\t" + link + "\t\t\n";
}

std::string FailedRow(const std::string& path, const std::string& reason)
{
    return path + "\t\t\t" + reason + "\t\n";
}

// A path as a JSON string: its quotes around it (the test's paths need no escaping).
std::string JsonQuoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// The lines of `text`, each with its line feed, sorted.
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Runs the program with the file `inputPath` as its standard input.
ProgramResult RunWithInput(const std::vector<std::string>& arguments, const std::string& inputPath)
{
    return RunProgram(kCli, arguments, [&inputPath] {
        const int fd = open(inputPath.c_str(), O_RDONLY);
        dup2(fd, STDIN_FILENO);
    });
}

struct Case {
    const char* label;
    const char* format;
    const char* filter;
    std::vector<ArchiveEntry> entries;
    std::string out;  // "{a}" stands for the archive's path
    std::string err;
    int status;
    size_t cutTo = 0;  // the archive cut to this many bytes
};

std::string WithArchive(std::string text, const std::string& archive)
{
    for (size_t at; (at = text.find("{a}")) != std::string::npos;)
        text.replace(at, 3, archive);
    return text;
}

TEST(CliArchives, EachFormatGivesItsTorrentMembersInTheArchivesOrder)
{
    const std::string a = TorrentBytes("a");
    const std::string b = TorrentBytes("b");
    const std::string longFolder = std::string(120, 'L') + "/" + std::string(100, 'M');
    const std::string gbk = "\xd6\xd0\xce\xc4.torrent";           // 中文 in GBK
    const std::string utf8 = "\xe4\xb8\xad\xe6\x96\x87.torrent";  // 中文 in UTF-8
    const std::string innerTar = *ArchiveBytes("ustar", "none", {{"in.torrent", a}});
    const Case cases[] = {
        {"tar: torrents in any case, other members passed over",
         "ustar",
         "none",
         {{"sub", "", true}, {"sub/z.torrent", b}, {"notes.txt", a}, {"A.TORRENT", a}},
         Row("{a}!/sub/z.torrent", "b", kLinkB) + Row("{a}!/A.TORRENT", "a", kLinkA),
         "",
         0},
        {"pax under gzip: a long name and a UTF-8 name",
         "pax",
         "gzip",
         {{longFolder + "/long.torrent", a}, {utf8, b}},
         Row("{a}!/" + longFolder + "/long.torrent", "a", kLinkA) + Row("{a}!/" + utf8, "b", kLinkB),
         "",
         0},
        {"GNU tar: a long name and a GBK name as its bytes stand",
         "gnutar",
         "none",
         {{longFolder + "/long.torrent", a}, {gbk, b}},
         Row("{a}!/" + longFolder + "/long.torrent", "a", kLinkA) + Row("{a}!/" + gbk, "b", kLinkB),
         "",
         0},
        {"zip: an archive inside is a member, not a folder",
         "zip",
         "none",
         {{"inner.zip", innerTar}, {"inner.torrent", innerTar}, {"b.torrent", b}},
         FailedRow("{a}!/inner.torrent", "the top level is not a dictionary") + Row("{a}!/b.torrent", "b", kLinkB),
         "btmagnet-cli: '{a}!/inner.torrent': the top level is not a dictionary\n",
         1},
        {"7z",
         "7zip",
         "none",
         {{"a.torrent", a}, {"b.torrent", b}},
         Row("{a}!/a.torrent", "a", kLinkA) + Row("{a}!/b.torrent", "b", kLinkB),
         "",
         0},
        {"an empty archive", "ustar", "none", {}, "", "", 0},
        {"hostile names are shown escaped and open nothing",
         "pax",
         "none",
         {{"../up.torrent", a}, {"/abs.torrent", b}, {"tab\tline\n.torrent", "x"}},
         Row("{a}!/../up.torrent", "a", kLinkA) + Row("{a}!//abs.torrent", "b", kLinkB) +
             FailedRow("{a}!/tab\\tline\\n.torrent", "not bencode (decoding stopped at byte 0)"),
         "btmagnet-cli: '{a}!/tab'$'\\t''line'$'\\n''.torrent': not bencode (decoding stopped at byte 0)\n",
         1},
    };
    TempTree tree;
    for (const Case& c : cases) {
        const std::optional<std::string> bytes = ArchiveBytes(c.format, c.filter, c.entries);
        ASSERT_TRUE(bytes.has_value()) << c.label;
        tree.File("pack", *bytes);
        const std::string archive = tree.Path("pack");
        const ProgramResult result = RunProgram(kCli, {"--archives", "--format=tsv", archive});
        EXPECT_EQ(result.out, WithArchive(c.out, archive)) << c.label;
        EXPECT_EQ(result.err, WithArchive(c.err, archive)) << c.label;
        EXPECT_EQ(result.status, c.status) << c.label;
        // The same archive on standard input, where 7z (which needs to seek) is not read.
        if (std::string(c.format) == "7zip")
            continue;
        const ProgramResult piped = RunWithInput({"--archives", "--format=tsv", "-"}, archive);
        EXPECT_EQ(piped.out, WithArchive(c.out, "-")) << c.label;
        EXPECT_EQ(piped.status, c.status) << c.label;
    }
}

// Members too large for the bound fail alone, read no further than it; a damaged archive keeps
// the lines of the members before the damage and says so once.
TEST(CliArchives, BoundsAndDamage)
{
    const std::string a = TorrentBytes("a");
    const std::string b = TorrentBytes("b");
    const std::string zeros(static_cast<size_t>(kMaxFileSize) + 1, '\0');  // a megabyte or so compressed
    const std::string tooLarge = "larger than 100 MiB";
    struct Bound {
        const char* label;
        std::optional<std::string> archive;
        bool piped;
        std::string out;
        std::string err;
        int status;
    };
    // Bytes that do not compress, so that the cut comes after the first blocks read.
    std::string noise(256 * 1024, '\0');
    uint32_t state = 1;
    for (char& byte : noise)
        byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    const std::string tarGz =
        *ArchiveBytes("pax", "gzip", {{"a.torrent", a}, {"b.torrent", b}, {"noise", noise}, {"c.torrent", b}});
    const Bound cases[] = {
        {"a zip bomb that declares its size: refused unread",
         ArchiveBytes("zip", "none", {{"bomb.torrent", zeros}, {"a.torrent", a}}), false,
         FailedRow("{a}!/bomb.torrent", tooLarge) + Row("{a}!/a.torrent", "a", kLinkA),
         "btmagnet-cli: '{a}!/bomb.torrent': " + tooLarge + "\n", 1},
        {"a zip bomb streamed without its size: read to the bound",
         ArchiveBytes("zip", "none", {{"bomb.torrent", zeros, false, true}, {"a.torrent", a}}), true,
         FailedRow("{a}!/bomb.torrent", tooLarge) + Row("{a}!/a.torrent", "a", kLinkA),
         "btmagnet-cli: '{a}!/bomb.torrent': " + tooLarge + "\n", 1},
        {"a tar.gz bomb", ArchiveBytes("ustar", "gzip", {{"bomb.torrent", zeros}, {"a.torrent", a}}), false,
         FailedRow("{a}!/bomb.torrent", tooLarge) + Row("{a}!/a.torrent", "a", kLinkA),
         "btmagnet-cli: '{a}!/bomb.torrent': " + tooLarge + "\n", 1},
        {"a tar.gz cut short in its last member", tarGz.substr(0, tarGz.size() - 40), false,
         Row("{a}!/a.torrent", "a", kLinkA) + Row("{a}!/b.torrent", "b", kLinkB),
         "btmagnet-cli: {a}: damaged archive: Truncated input file (needed 262144 bytes, only 0 available)\n", 1},
        {"a tar cut short inside a member",
         ArchiveBytes("ustar", "none", {{"a.torrent", a}, {"b.torrent", b}})->substr(0, 512 * 3 + 20), false,
         Row("{a}!/a.torrent", "a", kLinkA), "btmagnet-cli: {a}: damaged archive: Truncated tar archive\n", 1},
    };
    TempTree tree;
    for (const Bound& c : cases) {
        ASSERT_TRUE(c.archive.has_value()) << c.label;
        tree.File("pack.tar", *c.archive);  // named as an archive, whatever its format: the bytes decide
        const std::string archive = c.piped ? "-" : tree.Path("pack.tar");
        const ProgramResult result = c.piped ? RunWithInput({"--archives", "--format=tsv", "-"}, tree.Path("pack.tar"))
                                             : RunProgram(kCli, {"--archives", "--format=tsv", archive});
        EXPECT_EQ(result.out, WithArchive(c.out, archive)) << c.label;
        EXPECT_EQ(result.err, WithArchive(c.err, archive)) << c.label;
        EXPECT_EQ(result.status, c.status) << c.label;
    }
}

// In a folder, archives are files of the walk (in name order with the torrents); without
// --archives neither they nor a torrent inside are read. JSON names the archive and the member,
// each read as a path is; the lines are the same with one job or four.
TEST(CliArchives, AWalkMeetsArchivesByNameAndJsonNamesArchiveAndMember)
{
    TempTree tree;
    tree.File("b.torrent", TorrentBytes("b"));
    tree.File("A.ZIP", *ArchiveBytes("zip", "none", {{"\xd6\xd0.torrent", TorrentBytes("a")}}));
    tree.File("c.tar.gz", *ArchiveBytes("gnutar", "gzip", {{"a.torrent", TorrentBytes("a")}}));
    tree.File("d.7z.part", *ArchiveBytes("7zip", "none", {{"a.torrent", TorrentBytes("a")}}));
    const std::string& root = tree.Root();
    const ProgramResult plain = RunProgram(kCli, {"--format=tsv", root});
    EXPECT_EQ(plain.out, Row(root + "/b.torrent", "b", kLinkB));
    const ProgramResult tsv = RunProgram(kCli, {"--archives", "--format=tsv", "--jobs", "1", root});
    EXPECT_EQ(tsv.out, Row(root + "/A.ZIP!/\xd6\xd0.torrent", "a", kLinkA) + Row(root + "/b.torrent", "b", kLinkB) +
                           Row(root + "/c.tar.gz!/a.torrent", "a", kLinkA));
    EXPECT_EQ(tsv.status, 0);
    const ProgramResult json = RunProgram(kCli, {"--archives", "--format=json", "--jobs", "4", root});
    const std::string first = json.out.substr(0, json.out.find('\n') + 1);
    EXPECT_EQ(first.find("{\"path\":" + JsonQuoted(root + "/A.ZIP!/中.torrent") + ",\"pathBytes\":\""), 0u) << first;
    EXPECT_NE(first.find(",\"archive\":" + JsonQuoted(root + "/A.ZIP") + ",\"member\":\"中.torrent\"}\n"),
              std::string::npos)
        << first;
    const ProgramResult tsvFourJobs = RunProgram(kCli, {"--archives", "--format=tsv", "--jobs", "4", root});
    EXPECT_EQ(tsvFourJobs.out, tsv.out);
}

// With --shard an archive falls to one share whole, by its own path: the shards' lines together
// are one run's, and all of an archive's members are in the same shard.
TEST(CliArchives, AnArchiveFallsToOneShardWhole)
{
    TempTree tree;
    std::vector<ArchiveEntry> members;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        members.push_back({std::string(name) + ".torrent", TorrentBytes(name)});
    for (const char* archive : {"p.tar", "q.tar", "r.zip"})
        tree.File(archive, *ArchiveBytes(std::string(archive).ends_with(".zip") ? "zip" : "ustar", "none", members));
    const std::string whole = RunProgram(kCli, {"--archives", "--format=tsv", tree.Root()}).out;
    std::string shards;
    for (int k = 1; k <= 3; ++k) {
        const std::string shard =
            RunProgram(kCli, {"--archives", "--format=tsv", "--shard", std::to_string(k) + "/3", tree.Root()}).out;
        EXPECT_EQ(std::count(shard.begin(), shard.end(), '\n') % members.size(), 0u) << shard;
        shards += shard;
    }
    const std::vector<std::string> wholeLines = SortedLines(whole);
    EXPECT_EQ(SortedLines(shards), wholeLines);
    EXPECT_EQ(wholeLines.size(), 3 * members.size());
}

}  // namespace
