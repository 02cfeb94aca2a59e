// The code-page rule for texts that are not UTF-8: the torrent's own code page when iconv knows
// it, else the caller's default. Expected bytes from python3's codecs, e.g.
// "中文".encode("big5") == b"\xa4\xa4\xa4\xe5".
#include <gtest/gtest.h>

#include <string>

#include "text/code_page.h"
#include "text/utf8.h"

namespace {

// Each row gives bytes, a declared code page and a fallback, and the expected text shows which one
// must be read. The same four bytes read as "中文" with BIG5 declared, but as other characters with
// nothing declared and GB18030 as the fallback. So the declared page must win whenever it is
// usable.
TEST(TextDecoder, ReadsTheDeclaredCodePageElseTheDefault)
{
    const struct {
        const char* name;
        std::string bytes;
        // An empty string means the torrent declares no code page.
        std::string declared;
        // Used when the declared name is empty, unknown, malformed or UTF-8 for bytes that are not
        // UTF-8.
        std::string fallback;
        std::string text;
    } cases[] = {
        {"Big5", "\xA4\xA4\xA4\xE5", "BIG5", "GB18030", "中文"},
        {"the same bytes without a code page: GBK", "\xA4\xA4\xA4\xE5", "", "GB18030", "いゅ"},
        {"any case", "\xA4\xA4\xA4\xE5", "big5", "GB18030", "中文"},
        {"Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA", "SHIFT_JIS", "GB18030", "日本語"},
        {"EUC-JP", "\xC6\xFC\xCB\xDC", "euc-jp", "GB18030", "日本"},
        {"EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE", "EUC-KR", "GB18030", "한국어"},
        {"CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "CP1251", "GB18030", "Привет"},
        {"BIG5-HKSCS", "\xAD\xBB\xB4\xE4", "BIG5-HKSCS", "GB18030", "香港"},
        {"GBK by name", "\xD6\xD0\xCE\xC4", "GBK", "GB18030", "中文"},
        {"UTF-8 stays whatever the code page", "中文", "BIG5", "GB18030", "中文"},
        {"a name iconv does not know", "\xD6\xD0\xCE\xC4", "KLINGON", "GB18030", "中文"},
        {"iconv's own syntax is no name", "\xD6\xD0\xCE\xC4", "BIG5//TRANSLIT", "GB18030", "中文"},
        {"a name with a path in it", "\xD6\xD0\xCE\xC4", "../../x", "GB18030", "中文"},
        {"declared UTF-8 for a text that is not", "\xD6\xD0\xCE\xC4", "UTF-8", "GB18030", "中文"},
        {"the caller's default", "\xA4\xA4\xA4\xE5", "", "BIG5", "中文"},
        {"the declared one before the default", "\x93\xFA\x96\x7B\x8C\xEA", "SHIFT_JIS", "BIG5", "日本語"},
        {"a default iconv does not know", "a\xA4\xA4", "", "NONE", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an unreadable byte", "\xA4\xA4\xFF\xA4\xE5", "BIG5", "GB18030", "中\xEF\xBF\xBD文"},
        {"cut inside a character", "\xA4\xA4\xA4", "BIG5", "GB18030", "中\xEF\xBF\xBD"},
    };
    // Two calls on one decoder plus the free function catch a converter that keeps state between
    // calls and a free function that picks a different page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextDecoder decoder(c.declared, c.fallback);
        EXPECT_EQ(decoder.ToUtf8(c.bytes), c.text);
        EXPECT_EQ(decoder.ToUtf8(c.bytes), c.text);  // the converter serves again
        EXPECT_EQ(TextAsUtf8(c.bytes, c.declared, c.fallback), c.text);
        // This holds even for the rows with unreadable or cut-off bytes, which must become a mark
        // rather than pass through raw.
        EXPECT_TRUE(IsValidUtf8(decoder.ToUtf8(c.bytes)));
    }
}

// CodePage reports the page actually used: a known declared name exactly as spelled, otherwise the
// fallback. With one argument, the fallback shown is GB18030.
TEST(TextDecoder, TheCodePageItReadsIn)
{
    EXPECT_EQ(TextDecoder("big5").CodePage(), "big5");
    EXPECT_EQ(TextDecoder("KLINGON").CodePage(), "GB18030");
    // A declared UTF-8 name, here spelled "utf8", is never kept as the page.
    EXPECT_EQ(TextDecoder("utf8").CodePage(), "GB18030");
    EXPECT_EQ(TextDecoder("", "SHIFT_JIS").CodePage(), "SHIFT_JIS");
    EXPECT_TRUE(IsKnownCodePage("cp1251"));
    EXPECT_TRUE(IsKnownCodePage("GB2312"));
    EXPECT_FALSE(IsKnownCodePage("KLINGON"));
    EXPECT_FALSE(IsKnownCodePage(""));
    // Forty-one plain letters are refused, however ordinary the letters are.
    EXPECT_FALSE(IsKnownCodePage(std::string(41, 'A')));
    // An iconv option suffix makes even a known base name unknown.
    EXPECT_FALSE(IsKnownCodePage("UTF-8//IGNORE"));
}

TEST(TextDecoder, AStatefulCodePageEndsInItsInitialState)
{
    // "日本" in ISO-2022-JP: ESC $ B, the two JIS X 0208 pairs, ESC ( B.
    const std::string jis = "\x1B$BF|K\\\x1B(B";
    // The stray byte after the shift back to ASCII must yield exactly one mark and no leftover
    // from the converter's shift state.
    EXPECT_EQ(TextAsUtf8(jis + "\xFF", "ISO-2022-JP"), "日本\xEF\xBF\xBD");
    // A single ASCII byte must come back alone, with no escape sequence added when the converter
    // is reset at the end.
    EXPECT_EQ(CodePageToUtf8("a", "ISO-2022-JP"), "a");
}

}  // namespace
