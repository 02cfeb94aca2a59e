// Magnet links: the fixtures' links against links/FULL_LINKS.txt, the name, the trackers and
// web seeds, the content length and the v1 / hybrid / v2-only split.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/counting_heap.h"
#include "tests/support/repeat.h"
#include "tests/torrent/load_bytes.h"
#include "torrent/document/content_files.h"
#include "torrent/document/link_parts.h"
#include "torrent/document/torrent_version.h"
#include "torrent/links/magnet_link.h"
#include "torrent/load/digests.h"
#include "torrent/load/tracker_credentials.h"
#include "torrent/record/record_with_links.h"

namespace {

// The folder of these tests; FULL_LINKS.txt names the fixtures relative to it.
const std::string kTorrentTests = BTMAGNET_TORRENT_TESTS;

// One row of FULL_LINKS.txt: the fixture path relative to kTorrentTests, then its short and full
// links.
struct ExpectedLinks {
    std::string file;
    std::string link;
    std::string fullLink;
};

// The lines of FULL_LINKS.txt that are not comments: "<file> <link> <full link>".
std::vector<ExpectedLinks> ReadExpectedLinks()
{
    // Blank lines and lines starting with '#' are skipped, and fields split on white space. A
    // missing file yields no rows, which the size check of the test catches.
    std::vector<ExpectedLinks> rows;
    std::ifstream in(kTorrentTests + "/links/FULL_LINKS.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        ExpectedLinks row;
        fields >> row.file >> row.link >> row.fullLink;
        rows.push_back(row);
    }
    return rows;
}

// A document of the given bencoded root entries (without "info") and info entries.
std::string Document(const std::string& rootEntries, const std::string& infoEntries)
{
    // Root entries come before "info". For example, Document("", "4:name1:f") gives
    // "d4:infod4:name1:fee".
    return "d" + rootEntries + "4:infod" + infoEntries + "ee";
}

// A single-file info with length 5, name a.txt, piece length 16384 and one 20-byte piece hash.
constexpr char kV1Info[] = "6:lengthi5e4:name5:a.txt12:piece lengthi16384e6:pieces20:AAAAAAAAAAAAAAAAAAAA";

// True for the empty text as well.
bool IsLowerHex(const std::string& text)
{
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(MagnetLinkFixtures, LinksMatchTheIndependentlyMadeOnes)
{
    const std::vector<ExpectedLinks> rows = ReadExpectedLinks();
    ASSERT_EQ(rows.size(), 8u);
    // Every allocation made while the counting heap is installed must be freed by the end of the
    // loop, torrents and records included.
    InstallCountingHeap();
    for (const ExpectedLinks& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = kTorrentTests + "/" + row.file;
        CTorrent torrent;
        ASSERT_TRUE(torrent.LoadFile(path));
        const TorrentLinks fromTorrent = LinksOf(torrent);
        EXPECT_EQ(fromTorrent.link, row.link);
        EXPECT_EQ(fromTorrent.fullLink, row.fullLink);

        // One load for the record and both links gives the same links, and the record keeps
        // the SHA-1 as its info hash whatever the link.
        TorrentLinks links{"stale", "stale"};
        TorrentFileInfo* info = GetTorrentFileInfoWithLinks(path.c_str(), links);
        EXPECT_EQ(links.link, row.link);
        EXPECT_EQ(links.fullLink, row.fullLink);
        ASSERT_NE(info->infoHash, nullptr);
        EXPECT_EQ(std::string(info->infoHash), torrent.GetInfoHash(true));
        FreeTorrentFileInfo(*info);
        RegisteredHostHeap().release(info);
    }
    EXPECT_TRUE(CountingHeapBalanced());
    RemoveCountingHeap();
}

TEST(MagnetLinkFixtures, AFileThatDoesNotLoadGetsTheBarePrefixTwice)
{
    // A missing file, an empty path and a null path must all give the bare btih prefix in both
    // links. They also give a record with a null info hash, which is freed like any other.
    for (const char* path : {"/nonexistent/x.torrent", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(path ? path : "null");
        TorrentLinks links{"stale", "stale"};
        TorrentFileInfo* info = GetTorrentFileInfoWithLinks(path, links);
        EXPECT_EQ(links.link, "magnet:?xt=urn:btih:");
        EXPECT_EQ(links.fullLink, "magnet:?xt=urn:btih:");
        EXPECT_EQ(info->infoHash, nullptr);
        FreeTorrentFileInfo(*info);
        RegisteredHostHeap().release(info);
    }
}

TEST(NameAsUtf8, TakesTheFirstUsableNameAndReadsTheRestAsGb18030)
{
    // name.utf-8 is used when it is valid, non-empty UTF-8; otherwise name is used. A name that is
    // not valid UTF-8 is read as GB18030, and each byte it cannot read becomes U+FFFD (EF BF BD).
    // The "zero bytes stay" info is built with an explicit length of 11 (6 + 2 + 3) so its zero
    // byte is kept.
    const struct {
        const char* name;
        std::string info;
        std::string expected;
    } cases[] = {
        {"name.utf-8 wins", "4:name3:abc10:name.utf-86:中文", "中文"},
        {"invalid name.utf-8 gives way to name", "4:name6:中文10:name.utf-82:\xC0\xAF", "中文"},
        {"empty name.utf-8 gives way to name", "4:name3:abc10:name.utf-80:", "abc"},
        {"GBK name", "4:name12:\xD6\xD0\xCE\xC4\xC3\xFB\xB3\xC6.txt", "中文名称.txt"},
        {"GBK name beside an invalid name.utf-8",
         "4:name4:\xD6\xD0\xCE\xC4"
         "10:name.utf-81:\xFF",
         "中文"},
        {"a byte GB18030 cannot read becomes U+FFFD",
         "4:name4:\xD6\xD0\xFF"
         "a",
         "中\xEF\xBF\xBD"
         "a"},
        {"a name cut inside a character", "4:name4:a\xD6\xD0\xCE", "a中\xEF\xBF\xBD"},
        {"zero bytes stay", std::string("4:name3:a\0b", 11), std::string("a\0b", 3)},
        {"no name", "6:lengthi5e", ""},
        {"name that is not a text", "4:namei5e", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto torrent = LoadBytes(Document("", c.info));
        EXPECT_EQ(NameAsUtf8(FactsOf(*torrent)), c.expected);
    }
}

TEST(TrackerUrls, AnnounceListTierByTierElseAnnounce)
{
    const std::string a = Str("http://a/"), b = Str("udp://b:1/"), c = Str("http://c/?x=1");
    const struct {
        const char* name;
        std::string root;
        std::vector<std::string> urls;
    } cases[] = {
        {"tiers in file order",
         "8:announce" + a + "13:announce-listll" + c + b + "el" + a + "ee",
         {"http://c/?x=1", "udp://b:1/", "http://a/"}},
        {"repeats across and within tiers dropped",
         "13:announce-listll" + a + a + "el" + b + a + "ee",
         {"http://a/", "udp://b:1/"}},
        {"empty, non-text and nested entries dropped",
         "13:announce-listll0:i5e" + a + "l" + b + "ed1:x" + c + "eee",
         {"http://a/"}},
        {"a tier that is not a list is dropped", "13:announce-listl" + b + "l" + a + "ee", {"http://a/"}},
        {"announce when there is no announce-list", "8:announce" + a, {"http://a/"}},
        {"announce when announce-list is empty", "8:announce" + a + "13:announce-listlee", {"http://a/"}},
        {"announce when announce-list has nothing usable", "8:announce" + a + "13:announce-listll0:ee", {"http://a/"}},
        {"announce when announce-list is not a list", "8:announce" + a + "13:announce-list" + b, {"http://a/"}},
        {"case and bytes kept", "8:announce" + Str("HTTP://A:81/X"), {"HTTP://A:81/X"}},
        {"blanks around trimmed, blank inside kept, one only of blanks dropped",
         "13:announce-listll" + Str(" \t\r\nhttp://a/ b\n") + Str(" \t") + Str("http://a/ b") + "ee",
         {"http://a/ b"}},
        {"announce trimmed too", "8:announce" + Str("  http://a/\t"), {"http://a/"}},
        {"announce of blanks", "8:announce" + Str(" \r\n"), {}},
        {"empty announce", "8:announce0:", {}},
        {"announce not a text", "8:announcei5e", {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto torrent = LoadBytes(Document(c.root, kV1Info));
        EXPECT_EQ(TrackerUrlsOf(*torrent), c.urls);
    }
}

TEST(WebSeeds, OneTextOrAListOfTexts)
{
    // url-list may be one text or a list of texts. A dictionary yields nothing, and so does an
    // empty text or one made only of blanks.
    const struct {
        const char* name;
        std::string root;
        std::vector<std::string> urls;
    } cases[] = {
        {"one text", "8:url-list" + Str("http://s/f"), {"http://s/f"}},
        {"a list in file order", "8:url-listl" + Str("http://z/") + Str("http://a/") + "e", {"http://z/", "http://a/"}},
        {"empty, repeated and non-text entries dropped",
         "8:url-listl0:" + Str("http://a/") + "i1e" + Str("http://a/") + "le" + "e",
         {"http://a/"}},
        {"empty text", "8:url-list0:", {}},
        {"blanks trimmed, and a text of blanks dropped",
         "8:url-listl" + Str(" http://a/\n") + Str("\t") + "e",
         {"http://a/"}},
        {"a dictionary", "8:url-listde", {}},
        {"none", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto torrent = LoadBytes(Document(c.root, kV1Info));
        EXPECT_EQ(WebSeedsOf(*torrent), c.urls);
    }
}

TEST(TorrentVersion, OnlyTheInteger2MakesASecondFormatTorrent)
{
    // A file tree holding one 5-byte file "f", shared by the cases that need a tree.
    const std::string tree = "9:file treed1:fd0:d6:lengthi5eeee";
    // V2Only needs the integer 2 as meta version and no "pieces" key at all. Any "pieces", even
    // empty or an integer, makes it Hybrid. A text "2", or the integer 1 or 3, leaves the torrent
    // V1.
    const struct {
        const char* name;
        std::string info;
        TorrentVersion version;
    } cases[] = {
        {"plain v1", kV1Info, TorrentVersion::V1},
        {"meta version 2 without pieces", tree + "12:meta versioni2e4:name1:f", TorrentVersion::V2Only},
        {"meta version 2 with pieces", tree + "12:meta versioni2e4:name1:f6:pieces20:AAAAAAAAAAAAAAAAAAAA",
         TorrentVersion::Hybrid},
        {"meta version 2 with empty pieces", "12:meta versioni2e6:pieces0:", TorrentVersion::Hybrid},
        {"meta version 2 with pieces of another kind", "12:meta versioni2e6:piecesi0e", TorrentVersion::Hybrid},
        {"meta version as a text", tree + "12:meta version1:24:name1:f", TorrentVersion::V1},
        {"meta version 1", tree + "12:meta versioni1e4:name1:f", TorrentVersion::V1},
        {"meta version 3", tree + "12:meta versioni3e4:name1:f", TorrentVersion::V1},
        {"no meta version, no pieces", "4:name1:f", TorrentVersion::V1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto torrent = LoadBytes(Document("", c.info));
        EXPECT_EQ(VersionOf(*torrent), c.version);
        const auto [link, full] = LinksOf(*torrent);
        if (c.version == TorrentVersion::V2Only) {
            // "magnet:?xt=urn:btmh:1220" is 24 characters. 1220 is the multihash prefix for
            // SHA-256 of 32 bytes, and the 64 lowercase hex digits after it are the SHA-256.
            ASSERT_EQ(link.size(), 24u + 64u);
            EXPECT_EQ(link.substr(0, 24), "magnet:?xt=urn:btmh:1220");
            EXPECT_TRUE(IsLowerHex(link.substr(24)));
            EXPECT_EQ(full.find("urn:btih:"), std::string::npos);
        } else {
            EXPECT_EQ(link, "magnet:?xt=urn:btih:" + torrent->GetInfoHash(true));
        }
        // The full link starts with the short one; a hybrid's adds the btmh right after it.
        EXPECT_EQ(full.substr(0, link.size()), link);
        const bool hasBtmh = full.find("&xt=urn:btmh:1220") != std::string::npos;
        EXPECT_EQ(hasBtmh, c.version == TorrentVersion::Hybrid);
        // The facts keep the canonical SHA-1 whatever the link, and the SHA-256 the btmh carries.
        const TorrentFacts facts = FactsOf(*torrent);
        EXPECT_EQ(HexOf(facts.sha1), torrent->GetInfoHash(true));
        // Only a V1 torrent lacks the SHA-256.
        ASSERT_EQ(facts.sha256.has_value(), c.version != TorrentVersion::V1);
        if (facts.sha256) {
            EXPECT_NE(full.find("urn:btmh:1220" + HexOf(*facts.sha256)), std::string::npos);
        }
    }
}

// The content's bytes without padding: a v2-only torrent's tree, any other torrent's v1 files.
TEST(ContentLength, TheFilesAClientStoresPaddingLeftOut)
{
    const struct {
        const char* name;
        std::string info;
        int64_t length;
    } cases[] = {
        {"single file", kV1Info, 5},
        {"v1 files", "5:filesld6:lengthi3e4:pathl1:aeed6:lengthi4e4:pathl1:beee4:name1:d", 7},
        {"v2 nested tree", "9:file treed1:ad0:d6:lengthi3eee1:bd1:cd0:d6:lengthi4eeeee12:meta versioni2e4:name1:d", 7},
        {"v1 padding files (attr p) are left out",
         "5:filesld6:lengthi3e4:pathl1:aeed4:attr1:p6:lengthi9e4:pathl1:peed6:lengthi4e4:pathl1:beee4:name1:d", 7},
        {"a .pad folder in a v1 torrent is a folder like any other", "5:filesld6:lengthi3e4:pathl4:.pad1:aeee4:name1:d",
         3},
        {"hybrid counts its v1 files without the padding",
         "9:file "
         "treed1:ad0:d6:lengthi3eee1:bd0:d6:lengthi4eeee5:filesld6:lengthi3e4:pathl1:aeed4:attr1:p6:lengthi16381e"
         "4:pathl4:.pad5:16381eed6:lengthi4e4:pathl1:beee12:meta versioni2e4:name1:d6:pieces0:",
         7},
        {"v2 tree with a negative length", "9:file treed1:ad0:d6:lengthi-3eeee12:meta versioni2e", 0},
        {"v2 tree with a text where a folder goes", "9:file treed1:a1:xe12:meta versioni2e", 0},
        {"v2 tree of empty files", "9:file treed1:ad0:d6:lengthi0eeee12:meta versioni2e", 0},
        {"v2 without a tree", "12:meta versioni2e", 0},
        {"negative v1 length", "6:lengthi-5e4:name1:f", 0},
        {"a negative v1 entry", "5:filesld6:lengthi-3e4:pathl1:aeee4:name1:d", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto torrent = LoadBytes(Document("", c.info));
        EXPECT_EQ(FactsOf(*torrent).contentLength, c.length);
        EXPECT_EQ(FactsOf(*torrent, FactsReading::WithoutFiles).contentLength, c.length);
        // xl only for a length above 0.
        const bool hasXl = LinksOf(*torrent).fullLink.find("&xl=") != std::string::npos;
        // &xl= appears only for a length above 0.
        EXPECT_EQ(hasXl, c.length > 0);
    }
}

// One walk of each file list gives what each rule asks of it: the content, its length, any
// negative length anywhere (also past a malformed entry, beside an integer "length" or in the
// list the version does not use) and whether a hybrid's halves agree.
TEST(TorrentFacts, OneWalkOfEachListFindsWhatEachRuleFinds)
{
    // Info entries that make a torrent hybrid: meta version 2 with an empty "pieces".
    const std::string hybrid = "12:meta versioni2e4:name1:d6:pieces0:";
    const struct {
        const char* name;
        std::string info;
        int64_t length;
        size_t files;
        bool negative;
        bool mismatch;
    } cases[] = {
        {"an integer length beside a negative entry", "6:lengthi5e4:name1:f5:filesld6:lengthi-1e4:pathl1:aeee", 5, 1,
         true, false},
        {"a malformed entry, then a negative one", "5:filesli1ed6:lengthi-2e4:pathl1:beee4:name1:d", 0, 0, true, false},
        {"a negative leaf in a v1 torrent's tree",
         "5:filesld6:lengthi3e4:pathl1:aeee9:file treed1:ad0:d6:lengthi-1eeee4:name1:d", 3, 1, true, false},
        {"a negative entry in a v2-only torrent's files",
         "5:filesld6:lengthi-1e4:pathl1:aeee9:file treed1:ad0:d6:lengthi4eeee12:meta versioni2e4:name1:d", 4, 1, true,
         false},
        {"a text in the tree, then a negative leaf",
         "9:file treed1:a1:x1:bd0:d6:lengthi-1eeee12:meta versioni2e4:name1:d", 0, 0, true, false},
        {"hybrid halves that agree, the v1 padding and path.utf-8 aside",
         "5:filesld6:lengthi3e4:pathl1:xe10:path.utf-8l1:aeed6:lengthi5e4:pathl4:.pad1:5eee9:file "
         "treed1:ad0:d6:lengthi3eeee" +
             hybrid,
         3, 1, false, false},
        {"hybrid halves of other lengths",
         "5:filesld6:lengthi3e4:pathl1:aeee9:file treed1:ad0:d6:lengthi4eeee" + hybrid, 3, 1, false, true},
        {"hybrid with a text in its tree", "5:filesld6:lengthi3e4:pathl1:aeee9:file treed1:a1:xe" + hybrid, 3, 1, false,
         true},
        {"hybrid without a tree", "5:filesld6:lengthi3e4:pathl1:aeee" + hybrid, 3, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto torrent = LoadBytes(Document("", c.info));
        const TorrentFacts facts = FactsOf(*torrent);
        EXPECT_EQ(facts.contentLength, c.length);
        EXPECT_EQ(facts.files.size(), c.files);
        EXPECT_EQ(facts.outcome.warnings.Has(LoadWarning::NegativeLength), c.negative);
        EXPECT_EQ(facts.outcome.warnings.Has(LoadWarning::V1V2Mismatch), c.mismatch);
        // The walk that keeps no paths finds all the rest alike.
        TorrentFacts withoutFiles = FactsOf(*torrent, FactsReading::WithoutFiles);
        EXPECT_TRUE(withoutFiles.files.empty());
        // Once the paths are copied over, every other field must equal the full reading.
        withoutFiles.files = facts.files;
        EXPECT_TRUE(withoutFiles == facts);
    }
}

TEST(FullMagnetLink, KeysInOrderAndOnlyWithAValue)
{
    auto everything = LoadBytes(Document("8:announce" + Str("http://t/a b") + "8:url-list" + Str("http://s/"),
                                         "6:lengthi5e4:name" + Str("名 1") + "6:pieces0:"));
    // Keys come in the order xt, dn, xl, tr, ws. Values are percent-encoded by their UTF-8 bytes,
    // so the space becomes %20, ':' %3A, '/' %2F and 名 %E5%90%8D.
    EXPECT_EQ(LinksOf(*everything).fullLink,
              "magnet:?xt=urn:btih:" + everything->GetInfoHash(true) +
                  "&dn=%E5%90%8D%201&xl=5&tr=http%3A%2F%2Ft%2Fa%20b&ws=http%3A%2F%2Fs%2F");

    // With no name, no length, no tracker and no web seed, only xt remains.
    auto bare = LoadBytes(Document("", "6:pieces0:"));
    EXPECT_EQ(LinksOf(*bare).fullLink, "magnet:?xt=urn:btih:" + bare->GetInfoHash(true));

    // A document without "info" has the link of the empty dictionary, as the record does.
    auto noInfo = LoadBytes("d8:announce" + Str("http://t/") + "e");
    EXPECT_EQ(LinksOf(*noInfo).link, "magnet:?xt=urn:btih:" + noInfo->GetInfoHash(true));
    EXPECT_EQ(LinksOf(*noInfo).fullLink, LinksOf(*noInfo).link + "&tr=http%3A%2F%2Ft%2F");
}

// No part of a full link is dropped for its size: a name of 8 MB of Chinese characters is 24 MB
// once encoded, and the link carries all of it (the encoder once answered nothing past 8 MB,
// and the link went out without its dn).
TEST(FullMagnetLink, AHugeNameKeepsItsDn)
{
    // 8'000'000 / 3 gives 2666666 characters of 3 UTF-8 bytes each, so the name is 7999998 bytes.
    // Each character encodes as the 9 characters "%E4%B8%AD", giving 23999994 characters in dn.
    const std::string name = Repeat("中", 8'000'000 / 3);
    const std::string trackers = "8:announce" + Str("http://t/a");
    auto torrent = LoadBytes(Document(trackers, "6:lengthi5e4:name" + Str(name) + "6:pieces0:"));
    const std::string fullLink = LinksOf(*torrent).fullLink;
    const std::string dn = "&dn=" + Repeat("%E4%B8%AD", name.size() / 3) + "&xl=5&tr=http%3A%2F%2Ft%2Fa";
    // 20 characters of "magnet:?xt=urn:btih:" plus 40 hex digits of the SHA-1, so dn starts at
    // character 60.
    ASSERT_EQ(fullLink.size(), 20 + 40 + dn.size());
    EXPECT_EQ(fullLink.substr(60), dn);
}

TEST(TrackerCredentials, KeysInTheQueryOrThePath)
{
    const struct {
        // Credentials are the query keys passkey, authkey (in any case), uid, pid, torrent_pass,
        // secure and key, separated by '&' or ';'. Only exact key names count, so keys, mykey and
        // passkeyx do not, and nothing after '#' counts. A path segment of exactly 32 hex digits
        // before "/announce" also counts, unless it is all zeros.
        const char* url;
        bool credentials;
    } cases[] = {
        {"http://t.example/announce?passkey=abc", true},
        {"http://t.example/announce?info=1&AUTHKEY=x", true},
        {"http://t.example/announce?uid=5;pid=7", true},
        {"http://t.example/announce?torrent_pass=x", true},
        {"https://t.example/announce.php?secure=abc", true},
        {"http://t.example/announce?key=abc", true},
        {"http://t.example/0123456789abcdefABCDEF0123456789/announce", true},
        {"udp://t.example:80/announce", false},
        {"http://t.example/announce?keys=1&mykey=2&passkeyx=3", false},
        {"http://t.example/announce#passkey=1", false},
        {"http://t.example/00000000000000000000000000000000/announce", false},  // a placeholder, no key
        {"http://t.example/0123456789abcdef0123456789abcde/announce", false},   // 31 digits
        {"http://t.example/0123456789abcdef0123456789abcdefg/announce", false},
        {"http://t.example/0123456789abcdef0123456789abcdef/other", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasTrackerCredentials(c.url), c.credentials) << c.url;
}

// The files a client stores: a v2 tree depth first in key order, padding left out, and its
// pieces counted file by file.
TEST(ContentFiles, TreeOrderAndV2Pieces)
{
    // In the file, folder "b" lists "c" before "a", but the files come out in key order. "p" has
    // attr "p", so it is padding and left out.
    auto torrent = LoadBytes(Document("", "9:file treed1:bd1:cd0:d6:lengthi16385eee1:ad0:d6:lengthi0eeee1:pd0:d4:attr"
                                          "1:p6:lengthi9eeee12:meta versioni2e4:name1:d12:piece lengthi16384e"));
    const TorrentFacts facts = FactsOf(*torrent);
    std::vector<std::pair<std::vector<std::string_view>, int64_t>> files;
    facts.files.ForEachFile(
        [&files](int64_t length, const std::vector<std::string_view>& path) { files.emplace_back(path, length); });
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, (std::vector<std::string_view>{"b", "a"}));
    EXPECT_EQ(files[0].second, 0);
    EXPECT_EQ(files[1].first, (std::vector<std::string_view>{"b", "c"}));
    EXPECT_EQ(files[1].second, 16385);
    // With 16384-byte pieces, 16385 bytes need 2 pieces and the empty file none; pieces are
    // counted per file.
    EXPECT_EQ(facts.pieceCount, 2);  // 0 pieces for the empty file, 2 for 16385 bytes
    EXPECT_EQ(facts.contentLength, 16385);
}

}  // namespace
