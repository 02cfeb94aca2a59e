// The kinds of torrent files that need more than a link (tests/report/kinds, made by
// make_kind_fixtures.py with every expected value worked out there): code pages, private
// torrents and keys in tracker URLs, blanks around URLs, negative lengths, no name, padding,
// a hybrid whose halves disagree, files that are no torrents, a magnet stub.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/file_report.h"
#include "report/report_lines.h"
#include "torrent/record/host_heap.h"

namespace {

const std::string kKinds = BTMAGNET_KIND_FIXTURES;

struct Expected {
    std::string file, failure, warnings, version, isPrivate, name, link, fullLink, files;
};

std::vector<Expected> ReadExpected()
{
    std::vector<Expected> rows;
    std::ifstream in(kKinds + "/EXPECTED.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file\t", 0) == 0)
            continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        f.resize(9);
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
    }
    return rows;
}

std::string WarningCodes(const LoadOutcome& outcome)
{
    std::string codes;
    for (const LoadWarning warning : outcome.warnings)
        codes += (codes.empty() ? "" : ",") + std::string(WarningCode(warning));
    return codes.empty() ? "-" : codes;
}

// The value of a JSON key as the line writes it, up to the next key.
std::string JsonValue(const std::string& line, const std::string& key, const std::string& nextKey)
{
    const std::string start = "\"" + key + "\":";
    const size_t from = line.find(start) + start.size();
    return line.substr(from, line.find(",\"" + nextKey + "\":", from) - from);
}

// The same for a text, without its quotes; empty for null.
std::string JsonText(const std::string& line, const std::string& key, const std::string& nextKey)
{
    const std::string value = JsonValue(line, key, nextKey);
    return value == "null" ? std::string() : value.substr(1, value.size() - 2);
}

TEST(TorrentKinds, EachSaysWhatItIs)
{
    RegisterHostHeap(ProcessHostHeap());
    const std::vector<Expected> rows = ReadExpected();
    ASSERT_EQ(rows.size(), 13u);
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.file);
        const FileReport report = ReportFile(kKinds + "/" + e.file);
        const std::string line = JsonLine(report);
        const char* failure = FailureCode(report.outcome().failure);
        EXPECT_EQ(failure ? failure : "-", e.failure);
        EXPECT_EQ(WarningCodes(report.outcome()), e.warnings);
        EXPECT_EQ(JsonText(line, "version", "infoHash"), e.version);
        EXPECT_EQ(JsonValue(line, "private", "files"), e.isPrivate);
        EXPECT_EQ(report.name, e.name);
        EXPECT_EQ(report.link, e.link);
        EXPECT_EQ(report.fullLink, e.fullLink);
        EXPECT_EQ(JsonValue(line, "files", "creationDate"), e.files);
    }
}

// The caller's own code page is the default for texts the torrent does not say the code page of:
// the Big5 names read as Big5 without the torrent's "encoding" too, and GBK is no longer assumed.
TEST(TorrentKinds, TheCallersCodePage)
{
    RegisterHostHeap(ProcessHostHeap());
    ReportOptions options;
    options.codePage = "SHIFT_JIS";
    // The torrent's own "encoding" still comes first.
    EXPECT_EQ(ReportFile(kKinds + "/big5.torrent", options).name, "中文資料");
}

// What the command line will offer: no trackers, more trackers, the hash of the bytes as they
// stand.
TEST(TorrentKinds, LinkOptions)
{
    RegisterHostHeap(ProcessHostHeap());
    const std::string path = kKinds + "/spaced_trackers.torrent";
    ReportOptions options;
    options.links.trackers = false;
    options.links.extraTrackers = {"udp://t2.example.org:6969", "http://extra.example.org/announce"};
    const FileReport report = ReportFile(path, options);
    EXPECT_EQ(report.fullLink.substr(report.fullLink.find("&tr=")),
              "&tr=udp%3A%2F%2Ft2.example.org%3A6969&tr=http%3A%2F%2Fextra.example.org%2Fannounce"
              "&ws=http%3A%2F%2Fseed.example.org%2Ff%2F");
    options.links.trackers = true;
    const FileReport both = ReportFile(path, options);
    // The torrent's own, then the extra one it does not have already.
    EXPECT_NE(both.fullLink.find("&tr=http%3A%2F%2Ft1.example.org%2Fannounce&tr=udp%3A%2F%2Ft2.example.org%3A6969"
                                 "&tr=http%3A%2F%2Fextra.example.org%2Fannounce&ws="),
              std::string::npos)
        << both.fullLink;
}

// A file whose info keys are out of order: the link keeps the canonical hash, storedInfoHash is
// the hash of its bytes as they stand, which the stored-hash option puts in the links instead
// (python3-libtorrent: torrent_info(path).info_hashes().v1 gives bb7788a0...).
TEST(TorrentKinds, TheStoredHash)
{
    RegisterHostHeap(ProcessHostHeap());
    const std::string path = kKinds + "/../../torrent/data/unsorted_keys.torrent";
    const FileReport canonical = ReportFile(path);
    const std::string canonicalLine = JsonLine(canonical);
    EXPECT_EQ(JsonText(canonicalLine, "infoHash", "infoHashV2"), "57dbb584ee2949d14ea359b3c3e66eba8ff6ac94");
    EXPECT_EQ(JsonText(canonicalLine, "storedInfoHash", "link"), "bb7788a06fa2a22036ca7c5f61a97a736928a741");
    EXPECT_EQ(WarningCodes(canonical.outcome()), "not-canonical");
    EXPECT_EQ(DescribeWarning(LoadWarning::NotCanonical, canonical.outcome()),
              "the info dictionary is not in canonical form: clients that hash its bytes as they stand know this "
              "torrent as bb7788a06fa2a22036ca7c5f61a97a736928a741");
    ReportOptions options;
    options.links.storedHash = true;
    const FileReport stored = ReportFile(path, options);
    EXPECT_EQ(stored.link, "magnet:?xt=urn:btih:bb7788a06fa2a22036ca7c5f61a97a736928a741");
    EXPECT_EQ(stored.fullLink.rfind(stored.link + "&dn=a.txt", 0), 0u) << stored.fullLink;
    EXPECT_EQ(JsonText(JsonLine(stored), "infoHash", "infoHashV2"), "57dbb584ee2949d14ea359b3c3e66eba8ff6ac94");
}

}  // namespace
