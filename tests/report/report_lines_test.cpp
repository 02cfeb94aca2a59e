// The report of one file and the lines that say it: the escaping of each field, the UTC date,
// paths that are not UTF-8, and one load by folder and name giving the same line as by path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "report/file_report.h"
#include "report/report_lines.h"
#include "torrent/record/host_heap.h"

namespace {

const std::string kFixtures = BTMAGNET_TORRENT_FIXTURES;

TEST(ReportLines, EscapeTsvField)
{
    EXPECT_EQ(EscapeTsvField(""), "");
    EXPECT_EQ(EscapeTsvField("a\\b\tc\nd\re"), "a\\\\b\\tc\\nd\\re");
    EXPECT_EQ(EscapeTsvField("中 \"x\""), "中 \"x\"");
}

// Every class of character a terminal acts on, as a torrent's maker could put it in a name:
// TSV and JSON write none of them as it is.
TEST(ReportLines, NoControlCharacterReachesTheTerminal)
{
    struct Case {
        const char* name;
        std::string in;
        std::string tsv;
        std::string json;
    };
    const Case cases[] = {
        {"zero byte", std::string("a\0b", 3), "a\\x00b", "\"a\\u0000b\""},
        {"OSC 0, the window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07", "\"\\u001b]0;owned\\u0007\""},
        {"OSC 52, the clipboard", "\x1b]52;c;cm0gLXJm\x1b\\", "\\x1b]52;c;cm0gLXJm\\x1b\\\\",
         "\"\\u001b]52;c;cm0gLXJm\\u001b\\\\\""},
        {"CSI", "\x1b[2J", "\\x1b[2J", "\"\\u001b[2J\""},
        {"backspace, form feed, vertical tab", "\b\f\v", "\\x08\\x0c\\x0b", "\"\\b\\f\\u000b\""},
        {"tab, line feed, carriage return", "\t\n\r", "\\t\\n\\r", "\"\\t\\n\\r\""},
        {"DEL", "a\x7f", "a\\x7f", "\"a\\u007f\""},
        {"C1 CSI U+009B",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J", "\"\\u009b2J\""},
        {"C1 U+0080 and U+009F", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f", "\"\\u0080\\u009f\""},
        {"no-break space U+00A0 stays", "\xc2\xa0", "\xc2\xa0", "\"\xc2\xa0\""},
        {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\""},
        {"bidirectional embeddings and overrides", "\xe2\x80\xaa\xe2\x80\xae", "\xe2\x80\xaa\xe2\x80\xae",
         "\"\\u202a\\u202e\""},
        {"bidirectional isolates", "\xe2\x81\xa6\xe2\x81\xa9", "\xe2\x81\xa6\xe2\x81\xa9", "\"\\u2066\\u2069\""},
        {"neighbours that stay: U+2027, U+202F, U+2065, U+206A", "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa", "\"\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\""},
        {"invalid UTF-8 stays as it is", "\xd6\xd0\xc2", "\xd6\xd0\xc2", "\"\xd6\xd0\xc2\""},
        {"a cut escape at the end", "\xe2\x80", "\xe2\x80", "\"\xe2\x80\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeTsvField(c.in), c.tsv);
        EXPECT_EQ(JsonString(c.in), c.json);
        // Past a run of eight plain bytes, which is looked at a word at a time.
        EXPECT_EQ(JsonString("01234567" + c.in), "\"01234567" + c.json.substr(1));
    }
}

TEST(ReportLines, JsonString)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
        {"\x7f 中", "\"\\u007f 中\""},
        // Past runs of eight plain bytes, which are looked at a word at a time.
        {"0123456789abcdef\"xyz", "\"0123456789abcdef\\\"xyz\""},
        {"0123456789\\abcdefgh\x1f", "\"0123456789\\\\abcdefgh\\u001f\""},
        {"中文中文中文 ~!@#$%^&*()\n", "\"中文中文中文 ~!@#$%^&*()\\n\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

// Each byte next to the escaped ones, at each place of the words the plain runs are read in.
TEST(ReportLines, JsonStringAtEveryPlaceOfAWord)
{
    const struct {
        char byte;
        std::string escaped;
    } bytes[] = {{'"', "\\\""},    {'\\', "\\\\"},   {'\x01', "\\u0001"}, {'\x1f', "\\u001f"}, {' ', " "},
                 {'!', "!"},       {'#', "#"},       {'[', "["},          {']', "]"},          {'\x7f', "\\u007f"},
                 {'\x80', "\x80"}, {'\xdc', "\xdc"}, {'\xc2', "\xc2"},    {'\xe2', "\xe2"}};
    for (const auto& b : bytes) {
        for (size_t at = 0; at < 17; ++at) {
            const std::string before(at, 'a');
            const std::string after(16 - at, 'z');
            EXPECT_EQ(JsonString(before + b.byte + after), '"' + before + b.escaped + after + '"')
                << int(static_cast<unsigned char>(b.byte)) << " at " << at;
        }
    }
}

// A file path's parts, each byte that JSON escapes or shows as it is at each place of the words
// (and of the last few bytes) the plain parts are read in: as JsonString writes them.
TEST(ReportLines, FilePathPartsAtEveryPlaceOfAWord)
{
    for (const char byte : {'"', '\\', '\x01', '\x1f', ' ', '~', '\x7f', 'a'}) {
        for (size_t length = 1; length < 18; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::string part(length, 'x');
                part[at] = byte;
                TorrentFacts facts;
                facts.files.AddFile(1);
                facts.files.AddPart(part);
                const std::string line = JsonLine(ReportOf("p", facts));
                EXPECT_NE(line.find("\"files\":[{\"path\":[" + JsonString(part) + "],"), std::string::npos)
                    << int(byte) << " at " << at << " of " << length;
            }
        }
    }
}

TEST(ReportLines, IsoUtc)
{
    EXPECT_EQ(IsoUtc(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(IsoUtc(1700000000), "2023-11-14T22:13:20Z");
    EXPECT_EQ(IsoUtc(2147483647), "2038-01-19T03:14:07Z");
}

TEST(ReportFile, ByFolderAndNameAsByPath)
{
    RegisterHostHeap(ProcessHostHeap());
    const int folder = ::open(kFixtures.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (const char* name : {"multi_nested.torrent", "missing.torrent"}) {
        SCOPED_TRACE(name);
        const std::string path = kFixtures + "/" + name;
        const FileReport byPath = ReportFile(path);
        const FileReport byName = ReportFileAt(folder, name, path);
        EXPECT_EQ(JsonLine(byName), JsonLine(byPath));
        EXPECT_EQ(TsvLine(byName, true), TsvLine(byPath, true));
    }
    ::close(folder);
}

// A caller that shows only links leaves the name and the full link out; the link is the same.
TEST(ReportFile, TextsLeftOutStayEmpty)
{
    RegisterHostHeap(ProcessHostHeap());
    ReportOptions linksOnly;
    linksOnly.name = false;
    linksOnly.links.fullLink = false;
    const std::string path = kFixtures + "/multi_nested.torrent";
    const FileReport whole = ReportFile(path);
    const FileReport report = ReportFile(path, linksOnly);
    ASSERT_FALSE(whole.name.empty());
    EXPECT_EQ(report.link, whole.link);
    EXPECT_EQ(report.name, "");
    EXPECT_EQ(report.fullLink, "");
}

TEST(ReportFile, AFileThatDidNotConvert)
{
    RegisterHostHeap(ProcessHostHeap());
    const FileReport report = ReportFile("/nonexistent/x.torrent");
    EXPECT_FALSE(report.Converted());
    EXPECT_EQ(JsonLine(report),
              "{\"path\":\"/nonexistent/x.torrent\",\"name\":\"\",\"version\":null,\"infoHash\":null,"
              "\"infoHashV2\":null,\"storedInfoHash\":null,\"link\":\"\",\"fullLink\":\"\",\"totalLength\":0,"
              "\"pieceLength\":0,\"pieceCount\":0,\"private\":false,\"files\":[],\"creationDate\":null,"
              "\"failure\":{\"code\":\"cannot-open\",\"reason\":\"cannot open: No such file or directory\"},"
              "\"warnings\":[]}\n");
    EXPECT_EQ(TsvLine(report, false), "/nonexistent/x.torrent\t\t\tcannot open: No such file or directory\t\n");
}

}  // namespace
