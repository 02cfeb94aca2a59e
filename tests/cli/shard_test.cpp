// The hash that splits a run into shards, and the K/N the option takes.
#include "cli/shard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Shard, Fnv1a64OfKnownBytes)
{
    // The published FNV-1a 64-bit test vectors.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ULL);
    // Every byte counts as unsigned, zero bytes and bytes above 0x7f included.
    EXPECT_NE(Fnv1a64(std::string("a\0", 2)), Fnv1a64("a"));
    // Each pair differs only by a trailing zero byte or by the 0x80 bit of each byte, so a hash
    // that stopped at a zero byte or lost the top bit would make them equal.
    EXPECT_NE(Fnv1a64("\xd6\xd0"), Fnv1a64("\x56\x50"));
}

// K must lie in 1..N and both must be bare decimal digits; leading zeros are allowed, signs,
// blanks and a third part are not, and 18 nines pass while a 19-digit count is refused.
TEST(Shard, ParsesKOfN)
{
    struct Case {
        const char* text;
        bool valid;
        uint64_t number;
        uint64_t count;
    };
    const Case cases[] = {
        {"1/1", true, 1, 1},
        {"3/8", true, 3, 8},
        {"8/8", true, 8, 8},
        {"007/10", true, 7, 10},
        {"999999999999999999/999999999999999999", true, 999999999999999999ULL, 999999999999999999ULL},
        {"0/8", false, 0, 0},
        {"9/8", false, 0, 0},
        {"1/0", false, 0, 0},
        {"1", false, 0, 0},
        {"/8", false, 0, 0},
        {"1/", false, 0, 0},
        {"-1/8", false, 0, 0},
        {"+1/8", false, 0, 0},
        {" 1/8", false, 0, 0},
        {"1/8/2", false, 0, 0},
        {"1/9999999999999999999", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<Shard> shard = ParseShard(c.text);
        // ASSERT ends the test at the first wrong verdict, so the fields are read only from a
        // parse that matched.
        ASSERT_EQ(shard.has_value(), c.valid) << c.text;
        if (shard) {
            EXPECT_EQ(shard->number, c.number) << c.text;
            EXPECT_EQ(shard->count, c.count) << c.text;
        }
    }
}

TEST(Shard, EachPathFallsToExactlyOneShard)
{
    for (const char* path : {"", "-", "a.torrent", "/srv/torrents/\xd6\xd0.torrent"}) {
        int holders = 0;
        for (uint64_t k = 1; k <= 8; ++k)
            holders += Shard{k, 8}.Holds(path) ? 1 : 0;
        EXPECT_EQ(holders, 1) << path;
        EXPECT_TRUE(Shard{}.Holds(path));
        // The holding shard is the 1-based one picked by the hash modulo the count.
        EXPECT_TRUE((Shard{Fnv1a64(path) % 8 + 1, 8}.Holds(path))) << path;
    }
}

}  // namespace
