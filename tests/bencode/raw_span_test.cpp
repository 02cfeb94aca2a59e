// Where a value ends in the bytes as they stand, whether or not they are canonical.
#include "bencode/raw_span.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bencode/decoder.h"
#include "tests/support/repeat.h"

namespace {

TEST(RawValueEnd, ByTheGrammarAlone)
{
    const struct {
        std::string bytes;
        uint64_t pos;
        std::optional<uint64_t> end;
    } cases[] = {
        {"i42e", 0, 4},
        {"i007e", 0, 5},  // not minimal: the decoder would move on by 3
        {"4:spamxyz", 0, 6},
        {"004:spam", 0, 8},
        {"le", 0, 2},
        {"d1:bi1e1:ai2ee", 0, 14},  // unsorted keys
        {"d1:ai1e1:ai2ee", 0, 14},  // a repeated key
        {"d1:ad1:bi1eee", 4, 12},   // a value inside
        {"ld1:ae", 0, std::nullopt},
        {"l", 0, std::nullopt},
        {"5:abc", 0, std::nullopt},
        {"i12", 0, std::nullopt},
        {"x", 0, std::nullopt},
        {"e", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"99999999999999999999999:a", 0, std::nullopt},
        {Repeat("l", kMaxNestingDepth) + Repeat("e", kMaxNestingDepth), 0, 2 * kMaxNestingDepth},
        {Repeat("l", kMaxNestingDepth + 1) + Repeat("e", kMaxNestingDepth + 1), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        EXPECT_EQ(RawValueEnd(c.bytes.data(), c.bytes.size(), c.pos), c.end);
    }
}

}  // namespace
