// Percent-encoding and hex text: a table of the bytes that matter, and every byte value once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/hex.h"
#include "text/percent_encoding.h"

namespace {

TEST(PercentEncode, UnreservedBytesStayAndEveryOtherByteIsUppercaseHex)
{
    // Expected values as python3's urllib.parse.quote(bytes, safe="~") writes them (it keeps
    // A-Z a-z 0-9 - . _ ~ and nothing else).
    const struct {
        // A std::string rather than a char pointer, so a row can hold a zero byte.
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {" ", "%20"},
        {"&", "%26"},
        {"+", "%2B"},
        {"#", "%23"},
        {"%", "%25"},
        {"=", "%3D"},
        {"?", "%3F"},
        {"'", "%27"},
        {"~", "~"},
        {"/", "%2F"},
        {":", "%3A"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {std::string("a\0b", 3), "a%00b"},
        {"AZaz09-._", "AZaz09-._"},
        {"!*()", "%21%2A%28%29"},
        {"\x7F\x80\xFF", "%7F%80%FF"},
        {"http://t.example/a?x=1&y=2", "http%3A%2F%2Ft.example%2Fa%3Fx%3D1%26y%3D2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

// The expected values are built here independently of the table: a byte is kept only if it is a
// letter, a digit or one of - . _ ~, and everything else is a percent sign plus two uppercase hex
// digits.
TEST(PercentEncode, EveryByteValueOnce)
{
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        char escaped[4];
        // Four chars hold '%', two digits and the terminator. For example, value 10 gives "%0A".
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(value));
        EXPECT_EQ(PercentEncode(std::string(1, c)), unreserved ? std::string(1, c) : std::string(escaped)) << value;
    }
}

TEST(PercentEncode, AnotherSetOfKeptBytes)
{
    // With this set, '/' is kept but '~' is escaped, so the set replaces the default one rather
    // than adding to it.
    constexpr KeptBytes kSlashKept = AlphanumericsAnd("-_./");
    EXPECT_EQ(PercentEncode("a/b~c d", kSlashKept), "a/b%7Ec%20d");
}

TEST(PercentEncode, LongerThanAnyFixedLimit)
{
    // 8 MB of a three-byte character encodes to 24 MB: nothing is cut or dropped.
    const std::string han = "中";
    std::string name;
    // 2,666,666 copies of a three-byte character make 7,999,998 bytes, and each byte becomes three
    // characters.
    for (int i = 0; i < 8'000'000 / 3; ++i)
        name += han;
    const std::string encoded = PercentEncode(name);
    // ASSERT stops the test here, so the substr calls below never run on a string of the wrong
    // length.
    ASSERT_EQ(encoded.size(), name.size() * 3);
    EXPECT_EQ(encoded.substr(0, 9), "%E4%B8%AD");
    EXPECT_EQ(encoded.substr(encoded.size() - 9), "%E4%B8%AD");
}

TEST(LowerHex, TwoDigitsPerByteHighNibbleFirst)
{
    EXPECT_EQ(LowerHex(""), "");
    EXPECT_EQ(LowerHex(std::string("\x00\x0a\x7f\x80\xff", 5)), "000a7f80ff");
    char out[6] = "xxxxx";
    const uint8_t bytes[] = {0xAB, 0x01};
    // The return value points just past the last digit written, and no terminator is added, so the
    // fifth 'x' survives.
    EXPECT_EQ(WriteLowerHex(bytes, 2, out), out + 4);
    EXPECT_STREQ(out, "ab01x");
}

}  // namespace
