// ShellQuoted against coreutils: a table of the kinds of names, and random names compared with
// what coreutils' own quoting gives for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/run_program.h"
#include "text/shell_quote.h"

namespace {

// Each expected text is what coreutils 9.1 prints for the name, in the C.UTF-8 locale:
//   LC_ALL=C.UTF-8 /usr/bin/printf '%q\n' NAME
// which quotes as `ls --quoting-style=shell-escape` does (the last rows excepted, see there).
TEST(ShellQuoted, QuotesOnlyWhatAShellOrATerminalWouldMisread)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "a.torrent", "a.torrent"},
        {"folders, dash, at, plus", "/d/-x/@y+z,1%:].torrent", "/d/-x/@y+z,1%:].torrent"},
        {"UTF-8 stays", "中文.torrent", "中文.torrent"},
        {"empty", "", "''"},
        {"space", "a b", "'a b'"},
        {"single quote alone: double quotes", "it's", "\"it's\""},
        {"single quote and space", "it's a", "\"it's a\""},
        {"single quote with a dollar", "a'b$", "'a'\\''b$'"},
        {"single quote first", "'$", "''\\''$'"},
        {"double quote", "\"dq\"", "'\"dq\"'"},
        {"glob characters", "a*?[b]", "'a*?[b]'"},
        {"backslash", "back\\slash", "'back\\slash'"},
        {"comment and tilde at the start", "#x", "'#x'"},
        {"tilde at the start", "~x", "'~x'"},
        {"comment inside", "x#", "x#"},
        {"brace alone", "{", "'{'"},
        {"braces together", "{}", "{}"},
        {"line break", "a\nb", "'a'$'\\n''b'"},
        {"two line breaks", "\n\n", "''$'\\n\\n'"},
        {"escape sequence", "\x1b[31mred", "''$'\\033''[31mred'"},
        {"tab, carriage return at the end", "x\ty\r", "'x'$'\\t''y'$'\\r'"},
        {"other controls and DEL", "\x01\x7f", "''$'\\001\\177'"},
        {"bell, backspace, form feed, vertical tab", "\a\b\f\v", "''$'\\a\\b\\f\\v'"},
        {"line break then quote", "\n'", "''$'\\n'\\'''"},
        {"invalid UTF-8: GBK bytes", "\xd6\xd0\xce\xc4.torrent", "''$'\\326\\320\\316\\304''.torrent'"},
        {"UTF-8 cut short", "\xe4\xb8", "''$'\\344\\270'"},
        {"overlong form", "\xc0\xaf", "''$'\\300\\257'"},
        {"C1 control U+0085", "\xc2\x85", "''$'\\302\\205'"},
        {"line separator U+2028", "\xe2\x80\xa8", "''$'\\342\\200\\250'"},
        // Printable to glibc, but they reorder the line: "\u202e" makes "a.exe" of "exe.a".
        {"right-to-left override U+202E",
         "\xe2\x80\xae"
         "exe.a",
         "''$'\\342\\200\\256''exe.a'"},
        {"left-to-right embedding U+202A", "\xe2\x80\xaa", "''$'\\342\\200\\252'"},
        {"isolates U+2066 and U+2069", "\xe2\x81\xa6x\xe2\x81\xa9", "''$'\\342\\201\\246''x'$'\\342\\201\\251'"},
        {"narrow no-break space U+202F stays",
         "a\xe2\x80\xaf"
         "b",
         "a\xe2\x80\xaf"
         "b"},
        // coreutils 9.1 starts these two with a stray '' (the first harmless, the second makes
        // "\n" of the leading line break, not a line break): it keeps its state from a scan of
        // the name into the writing. The texts here are the same quoting without that state.
        {"quote, then an escape at the end", "a'\n", "'a'\\'''$'\\n'"},
        {"escape, quote, escape", "\n'\n", "''$'\\n'\\'''$'\\n'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellQuoted(c.bytes), c.expected) << c.name;
}

// Names made of pieces that each take another path through the quoting; a name with a single
// quote ends in a letter, which keeps it clear of the coreutils slip shown above.
std::vector<std::string> RandomNames(size_t count)
{
    const std::vector<std::string> pieces = {
        "a",
        "Z",
        "0",
        ".",
        "-",
        "_",
        "/",
        ":",
        "@",
        "%",
        " ",
        "'",
        "\"",
        "$",
        "`",
        "\\",
        "!",
        "*",
        "?",
        "[",
        "]",
        "{",
        "}",
        "#",
        "~",
        "=",
        "^",
        "|",
        "&",
        ";",
        "<",
        ">",
        "(",
        ")",
        ",",
        "+",
        "\n",
        "\t",
        "\r",
        "\a",
        "\x1b",
        "\x01",
        "\x7f",
        "中",
        "é",
        "\xc2\x85",
        "\xc2\xa0",
        "\xe2\x80\xa8",
        "\xe2\x80\xae",
        "\xcd\xb8",
        "\xef\xbf\xbd",
        "\xf0\x9f\x98\x80",
        "\xff",
        "\xd6",
        "\xe4\xb8",
        "\xc0\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
    };
    std::mt19937 random(20261213);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 6);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        for (int n = length(random); n > 0; --n)
            name += pieces[piece(random)];
        if (name.find('\'') != std::string::npos)
            name += 'z';
        names.push_back(name);
    }
    return names;
}

TEST(ShellQuoted, RandomNamesQuotedAsCoreutilsQuotesThem)
{
    const std::string printf = "/usr/bin/printf";
    if (access(printf.c_str(), X_OK) != 0)
        GTEST_SKIP() << "no coreutils printf";
    const std::vector<std::string> names = RandomNames(2000);
    std::vector<std::string> arguments = {"%q\\n"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    setenv("LC_ALL", "C.UTF-8", 1);
    const ProgramResult result = RunProgram(printf, arguments);
    unsetenv("LC_ALL");
    ASSERT_EQ(result.status, 0) << result.err;

    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(result.out.substr(start, end - start));
    ASSERT_EQ(lines.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string quoted = ShellQuoted(names[i]);
        // coreutils writes the bidirectional controls as they are; they are quoted here.
        if (names[i].find("\xe2\x80\xae") != std::string::npos)
            EXPECT_EQ(quoted.find("\xe2\x80\xae"), std::string::npos) << "name " << i;
        else
            EXPECT_EQ(quoted, lines[i]) << "name " << i;
        EXPECT_TRUE(std::none_of(quoted.begin(), quoted.end(), [](char c) {
            return (c >= 0 && c < 0x20) || c == 0x7f;
        })) << quoted;
    }
}

}  // namespace
