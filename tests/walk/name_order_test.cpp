// The walk's name rules: the ".torrent" suffix test and the listing order.
#include "walk/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(IsTorrentFileName, TheSuffixInAnyAsciiCase)
{
    struct Case {
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"a.torrent", true},
        {"a.TORRENT", true},
        {"b.Torrent", true},
        {".torrent", true},  // nothing before the suffix: a hidden file, still a torrent
        {"x.torrent.torrent", true},
        {"\xe7\xa7\x8d.torrent", true},  // non-ASCII bytes before the suffix
        {"a.torrent.part", false},
        {"atorrent", false},
        {"a.torrentx", false},
        {"torrent", false},
        {"", false},
        {"a.t\xd6rrent", false},  // only ASCII letters fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTorrentFileName(c.name), c.matches) << c.name;
}

TEST(IsArchiveFileName, TheArchiveSuffixesInAnyAsciiCase)
{
    struct Case {
        const char* name;
        bool archive;
    };
    const Case cases[] = {
        {"pack.tar", true},       {"pack.TAR.GZ", true}, {"pack.tgz", true},
        {"pack.tar.zst", true},   {"pack.Zip", true},    {"pack.7z", true},
        {"pack.rar", true},       {"a.torrent", false},  {"pack.gz", false},  // one compressed file, no archive
        {"pack.zip.part", false}, {"zip", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsArchiveFileName(c.name), c.archive) << c.name;
        EXPECT_EQ(IsTorrentOrArchiveFileName(c.name), c.archive || IsTorrentFileName(c.name)) << c.name;
    }
}

TEST(NameOrderLess, LettersWithoutCaseThenBytes)
{
    std::vector<std::string> names = {"_x", "b2", "a", "B10", "A", "b", "\xe7\xa7\x8d", "1"};
    std::sort(names.begin(), names.end(), NameOrderLess);
    // Folding is to upper case, so "_" (after "Z") sorts after the letters.
    const std::vector<std::string> expected = {"1", "A", "a", "b", "B10", "b2", "_x", "\xe7\xa7\x8d"};
    EXPECT_EQ(names, expected);
}

}  // namespace
