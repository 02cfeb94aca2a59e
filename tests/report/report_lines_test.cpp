// The report of one file and the lines that say it: the escaping of each field, the UTC date,
// paths that are not UTF-8, and one load by folder and name giving the same line as by path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "report/file_report.h"
#include "report/report_lines.h"
#include "torrent/host_heap.h"

namespace {

const std::string kFixtures = BTMAGNET_TORRENT_FIXTURES;

TEST(ReportLines, EscapeTsvField)
{
    EXPECT_EQ(EscapeTsvField(""), "");
    EXPECT_EQ(EscapeTsvField("a\\b\tc\nd\re"), "a\\\\b\\tc\\nd\\re");
    EXPECT_EQ(EscapeTsvField("中 \"x\""), "中 \"x\"");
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
        {"\x7f 中", "\"\x7f 中\""},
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
    } bytes[] = {{'"', "\\\""}, {'\\', "\\\\"},   {'\x01', "\\u0001"}, {'\x1f', "\\u001f"},
                 {' ', " "},    {'!', "!"},       {'#', "#"},          {'[', "["},
                 {']', "]"},    {'\x7f', "\x7f"}, {'\x80', "\x80"},    {'\xdc', "\xdc"}};
    for (const auto& b : bytes) {
        for (size_t at = 0; at < 17; ++at) {
            const std::string before(at, 'a');
            const std::string after(16 - at, 'z');
            EXPECT_EQ(JsonString(before + b.byte + after), '"' + before + b.escaped + after + '"')
                << int(static_cast<unsigned char>(b.byte)) << " at " << at;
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
