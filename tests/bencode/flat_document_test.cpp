#include "bencode/flat_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bencode/decoder.h"
#include "bencode/tree_value.h"
#include "tests/bencode/round_trip.h"
#include "tests/support/same_value.h"

namespace {

using namespace std::string_literals;

struct FlatCase {
    std::string input;
    bool taken;  // false: left to the tree decoder
};

// Canonical documents are taken and read as the tree decoder reads them; every other form, and
// every document past a bound, is left to the tree decoder.
TEST(FlatDocument, TakesCanonicalDocumentsAlone)
{
    const std::vector<FlatCase> cases = {
        {"i0e", true},
        {"i-7e", true},
        {"i9223372036854775807e", true},
        {"i-9223372036854775808e", true},
        {"i9223372036854775808e", false},  // saturates in the tree: not its own encoding
        {"i-9223372036854775809e", false},
        {"i18446744073709551616e", false},  // twenty digits: past 64 bits even unsigned
        {"i1844674407370955161e", true},
        {"i-0e", false},
        {"i07e", false},
        {"i+7e", false},
        {"ie", false},
        {"0:", true},
        {"4:spam", true},
        {"04:spam", false},
        {"10:0123456789", true},
        {"010:0123456789", false},
        {"123:short", false},
        {"5:spam", false},
        {"le", true},
        {"li1e4:spamlee", true},
        {"li01ee", false},
        {"l", false},
        {"li1e", false},
        {"de", true},
        {"d1:ai1e1:bli2eee", true},
        {"d1:bi1e1:ai2ee", false},  // keys out of order
        {"d1:ai1e1:ai2ee", false},  // a repeated key
        {"d1:a2:\0xe"s, true},      // a zero byte in a value is fine
        {"d2:a\0i1ee"s, false},     // but not in a key, which the tree spells with a space
        {"d1:ae", false},           // a key without its value
        {"di1ei2ee", false},        // a key that is no string
        {"d1:ai1e", false},
        {"d2:\xff\xfei1e1:ai2ee", false},  // raw byte order: 0xff sorts last
        {"d1:ai2e2:\xff\xfei1ee", true},
        {"x", false},
        {"4:spamtrailing", true},  // bytes after the value are ignored
        {std::string(100, 'l') + std::string(100, 'e'), true},
        {std::string(101, 'l') + std::string(101, 'e'), false},  // deeper than kMaxNestingDepth
    };
    FlatTokens tokens;
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ParseFlat(c.input, tokens), c.taken);
        if (!c.taken)
            continue;
        const std::unique_ptr<CAtom> tree(Decode(c.input.data(), static_cast<uint32_t>(c.input.size()), 0));
        ASSERT_NE(tree, nullptr);
        const FlatValue root = FlatRoot(tokens, c.input);
        EXPECT_TRUE(SameValue(TreeValue(tree.get()), root));
        EXPECT_EQ(root.Encoded(), bencode_test::Encoded(*tree));
    }
}

TEST(FlatDocument, LooksUpAndEncodesNestedValues)
{
    const std::string input = "d4:infod6:lengthi12e4:name10:abcdefghije3:numi-3ee";
    FlatTokens tokens;
    ASSERT_TRUE(ParseFlat(input, tokens));
    const FlatValue root = FlatRoot(tokens, input);
    EXPECT_EQ(root.Lookup("info").Encoded(), "d6:lengthi12e4:name10:abcdefghije");
    EXPECT_EQ(root.Lookup("info").Lookup("name").Encoded(), "10:abcdefghij");
    EXPECT_EQ(root.Lookup("num").Integer(), -3);
    EXPECT_FALSE(root.Lookup("missing"));
    EXPECT_FALSE(root.Lookup("num").Lookup("x"));
    EXPECT_EQ(root.Lookup("info").Bytes(), "");
}

}  // namespace
