// IsValidUtf8 at the edges of well-formed UTF-8, GB18030 decoding, and paths read folder by folder.
#include <gtest/gtest.h>

#include <string>

#include "text/code_page.h"
#include "text/utf8.h"

namespace {

// The rows sit at the borders of well-formed UTF-8. The highest scalar is accepted, while overlong
// forms, surrogates, leads above F4 and truncated sequences are rejected.
TEST(IsValidUtf8, AcceptsWellFormedTextOnly)
{
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII with a zero byte", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xC2\x80 中 \xF0\x9F\x98\x80", true},
        {"highest scalar U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"last before the surrogates U+D7FF", "\xED\x9F\xBF", true},
        {"overlong slash C0 AF", "\xC0\xAF", false},
        {"overlong C1", "\xC1\xBF", false},
        {"overlong three bytes E0 80 AF", "\xE0\x80\xAF", false},
        {"overlong four bytes F0 80 80 AF", "\xF0\x80\x80\xAF", false},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"stray continuation", "a\x80", false},
        {"cut at the end", "\xE4\xB8", false},
        {"ASCII where a continuation goes", "\xE4\x41\xAD", false},
        {"GBK bytes", "\xD6\xD0\xCE\xC4", false},
        // Past runs of eight ASCII bytes, which are checked a word at a time.
        {"long ASCII then a character", "0123456789abcdef\xC2\x80", true},
        {"long ASCII then a stray byte", "0123456789abcdef0\x80", false},
        {"a character between ASCII runs",
         "01234567\xE4\xB8\xAD"
         "89abcdefgh",
         true},
        {"a cut character before an ASCII run",
         "0123\xE4\xB8"
         "89abcdefgh",
         false},
    };
    // The row's name is printed on failure, because the bytes themselves are often unprintable.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

// The rows cover two-byte GBK, the four-byte form, a bad trail byte and a sequence cut at the end.
// A zero byte must pass through unchanged rather than end the text.
TEST(Gb18030ToUtf8, DecodesGbkAndFourByteFormsAndMarksWhatItCannotRead)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"empty", "", ""},
        {"GBK", "\xD6\xD0\xCE\xC4 ok", "中文 ok"},
        {"four-byte form of U+0080", "\x81\x30\x81\x30", "\xC2\x80"},
        {"invalid trail byte", "\xD6\xD0\xFF\xCE\xC4", "中\xEF\xBF\xBD文"},
        {"cut at the end", "\xD6\xD0\xCE", "中\xEF\xBF\xBD"},
        {"zero byte", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Gb18030ToUtf8(c.bytes), c.utf8) << c.name;
}

// Each component between slashes is judged on its own. A UTF-8 folder keeps its text, a GBK file
// name beside it is decoded, and a byte that fits neither gets a mark while the rest of its
// component is kept.
TEST(PathAsUtf8, ReadsEachFolderInItsEncoding)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    // The rows with a trailing separator and with relative paths require the slashes to come back
    // exactly where they were, with none added or dropped.
    const Case cases[] = {
        {"utf-8", "/home/lin/\xe4\xb8\x8b\xe8\xbd\xbd/a.torrent", "/home/lin/下载/a.torrent"},
        {"gbk file in a utf-8 folder", "/home/lin/\xe4\xb8\x8b\xe8\xbd\xbd/\xbc\xcd\xc2\xbc\xc6\xac.torrent",
         "/home/lin/下载/纪录片.torrent"},
        {"gbk folder, separator at the end", "/mnt/\xd6\xd0\xce\xc4/", "/mnt/中文/"},
        {"a byte of neither", "/t/a\xff/b", "/t/a\xef\xbf\xbd/b"},
        {"utf-8 throughout, relative", "dir/中文.torrent", "dir/中文.torrent"},
        {"gbk file in a relative utf-8 folder", "中文/\xD6\xD0\xCE\xC4.torrent", "中文/中文.torrent"},
        {"empty", "", ""},
    };
    // Empty input must give empty output.
    for (const Case& c : cases)
        EXPECT_EQ(PathAsUtf8(c.bytes), c.text) << c.what;
}

}  // namespace
