// The search of the find bar without widgets: which texts need more than ASCII's folding, a
// needle across two texts of one block or across the pieces of a long text, the rows found by
// the store's search and one by one alike, and the table of the rows shown.
#include "app/rows/letter_case.h"
#include "app/rows/row_filter.h"
#include "app/rows/row_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Folding for the tests: ASCII, and "É" to "é", the one letter beyond ASCII they use.
std::string TestFold(std::string_view text)
{
    std::string folded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "É") {
            folded += "é";
            ++i;
        } else {
            folded += char(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
        }
    }
    return folded;
}

TextSearch Search(std::string folded)
{
    return TextSearch(std::move(folded), &TestFold);
}

TEST(NeedsFullCaseFold, OnlyForLettersWithCaseBeyondAsciiAndBytesThatAreNotUtf8)
{
    struct Case {
        std::string text;
        bool needs;
    };
    const Case cases[] = {
        {"Plain ASCII, with CAPITALS 123", false},
        {"中文字幕 电影【合集】…", false},  // CJK, its punctuation and the ellipsis have no case
        {"ひらがな 한국어", false},
        {"Café", true},
        {"Ελληνικά", true},
        {"Русский", true},
        {"ＡＢＣ", true},                  // fullwidth Latin
        {"Kelvin \xE2\x84\xAA", true},     // U+212A folds to 'k'
        {"emoji \xF0\x9F\x98\x80", true},  // beyond U+FFFF: decided by full folding
        {"gbk \xD6\xD0\xCE\xC4", true},    // 中文 in GBK: not UTF-8
        {"cut \xE4\xB8", true},            // a character cut short
        {"overlong \xC0\xAF", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeedsFullCaseFold(c.text), c.needs) << c.text;
}

// A table's texts lie one after another in the store: a needle that would run from the end of
// one cell into the next is not found, and the store's search agrees with one by one.
TEST(MatchingRows, FindsTheNeedleInOneCellAndAgreesWithRowByRow)
{
    RowTable rows(3, 2, 0);
    const std::vector<std::vector<std::string>> cells = {
        {"/a/Alpha.torrent", "First ÉTÉ", "magnet:?xt=urn:btih:aaaa"},
        {"/b/beta.torrent", "SECOND", "magnet:?xt=urn:btih:bbbb"},
        {"/c/gamma.TORRENT", "third", "magnet:?xt=urn:btih:cccc"},
    };
    for (const auto& row : cells) {
        const int at = rows.AppendRow();
        for (int column = 0; column < 3; ++column)
            rows.SetCell(at, column, row[size_t(column)]);
    }
    struct Case {
        std::string needle;  // folded
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"alpha", {0}},     {"été", {0}}, {"torrent", {0, 1, 2}}, {"torrentfirst", {}}, {"secondmag", {}},
        {"btih:bbbb", {1}}, {"/c/", {2}}, {"", {0, 1, 2}},        {"t", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const TextSearch search = Search(c.needle);
        EXPECT_EQ(MatchingRows(rows, search), c.rows) << c.needle;
        std::vector<int> oneByOne;
        for (int row = 0; row < rows.RowCount(); ++row)
            if (RowMatches(rows, row, search))
                oneByOne.push_back(row);
        EXPECT_EQ(oneByOne, c.rows) << c.needle;
    }
}

// A row's full link and problem are not searched, but the same bytes in a cell of another row
// are: a text kept first for a detail and then for a cell.
TEST(MatchingRows, SearchesCellsNotDetailsThoughTheyShareTexts)
{
    RowTable rows(3, 2, 0);
    const std::string full = "magnet:?xt=urn:btih:aaaa&dn=Hidden";
    rows.SetCell(rows.AppendRow(), 2, "magnet:?xt=urn:btih:aaaa");
    rows.SetDetails(0, {full, "Secret problem.", 1, true, false});
    rows.SetCell(rows.AppendRow(), 1, "plain");
    rows.SetCell(rows.AppendRow(), 1, full);
    EXPECT_EQ(MatchingRows(rows, Search("hidden")), std::vector<int>{2});
    EXPECT_EQ(MatchingRows(rows, Search("secret")), std::vector<int>{});
}

// A text longer than the pieces it is searched in: the needle is found across their seams, at
// its start and at its end.
TEST(MatchingRows, FindsTheNeedleAnywhereInALongText)
{
    constexpr size_t kLong = 600 * 1024;
    for (size_t at : {size_t(0), size_t(256 * 1024 - 3), size_t(512 * 1024 - 1), kLong - 6}) {
        std::string name(kLong, 'x');
        name.replace(at, 6, "NeEdLe");
        RowTable rows(2);
        rows.SetCell(rows.AppendRow(), 1, name);
        rows.SetCell(rows.AppendRow(), 1, std::string(kLong, 'x'));
        EXPECT_EQ(MatchingRows(rows, Search("needle")), std::vector<int>{0}) << at;
    }
}

// Enough texts to be searched in parts side by side: the rows found are those found one by
// one, also at the seams between the parts.
TEST(MatchingRows, ASearchInPartsFindsWhatOneByOneFinds)
{
    RowTable rows(3, 2, 0);
    for (int i = 0; i < 150000; ++i) {
        const int at = rows.AppendRow();
        rows.SetCell(at, 0, "/t/" + std::to_string(i));
        rows.SetCell(at, 1, i % 7 == 0 ? "Seven " + std::to_string(i) : "n" + std::to_string(i));
        rows.SetCell(at, 2, "magnet:?xt=urn:btih:" + std::to_string(i * 31));
    }
    for (const std::string needle : {"seven 1", "77", "/t/9999"}) {
        const TextSearch search = Search(needle);
        std::vector<int> oneByOne;
        for (int row = 0; row < rows.RowCount(); ++row)
            if (RowMatches(rows, row, search))
                oneByOne.push_back(row);
        EXPECT_FALSE(oneByOne.empty()) << needle;
        EXPECT_EQ(MatchingRows(rows, search), oneByOne) << needle;
    }
}

// Texts of every length up to 40 from a few letters, both cases and the bytes that differ from
// a letter only in the case bit ('[' and '{', '@' and '`'), one after another in the store:
// needles of 1 to 20 bytes are found where folding the cell and looking finds them, at the
// starts, the ends and the seams of sixteen-byte places alike. Half the needles are taken from a
// cell, so that long ones are found too.
TEST(MatchingRows, FindsWhatFoldingEachCellFinds)
{
    const std::string letters = "aAbB[{@`";
    uint32_t state = 12345;
    const auto next = [&state] { return (state = state * 1103515245U + 12345U) >> 16U; };
    const auto randomText = [&](size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += letters[next() % letters.size()];
        return text;
    };
    RowTable rows(1);
    for (int row = 0; row < 2000; ++row)
        rows.SetCell(rows.AppendRow(), 0, randomText(1 + next() % 40));
    for (size_t length = 1; length <= 20; ++length) {
        for (int each = 0; each < 6; ++each) {
            const std::string cell(rows.Cell(int(next() % 2000), 0));
            const std::string needle = TestFold(each % 2 == 0 && cell.size() >= length
                                                    ? cell.substr(next() % (cell.size() - length + 1), length)
                                                    : randomText(length));
            std::vector<int> expected;
            for (int row = 0; row < rows.RowCount(); ++row)
                if (TestFold(rows.Cell(row, 0)).find(needle) != std::string::npos)
                    expected.push_back(row);
            EXPECT_EQ(MatchingRows(rows, Search(needle)), expected) << needle;
        }
    }
}

// The rows shown as a table of their own: cells, details, and copies counted among them.
TEST(TableOfRows, HoldsTheRowsShownWithTheirDetailsAndTheirOwnCopies)
{
    RowTable rows(3, 2, 0);
    const std::string links[] = {"magnet:?xt=urn:btih:aaaa", "magnet:?xt=urn:btih:bbbb", "magnet:?xt=urn:btih:aaaa"};
    for (int i = 0; i < 3; ++i) {
        const int at = rows.AppendRow();
        rows.SetCell(at, 0, "/t/" + std::to_string(i));
        rows.SetCell(at, 2, links[i]);
        rows.SetDetails(at, {links[i] + "&dn=" + std::to_string(i), i == 1 ? "坏了。" : "", 7, i == 1, i == 2});
    }
    const RowTable shown = TableOfRows(rows, {1, 2});
    ASSERT_EQ(shown.RowCount(), 2);
    EXPECT_EQ(shown.Cell(0, 0), "/t/1");
    EXPECT_EQ(shown.Cell(1, 2), links[2]);
    EXPECT_EQ(shown.Details(0).problem, "坏了。");
    EXPECT_TRUE(shown.Details(0).failed);
    EXPECT_TRUE(shown.Details(1).isPrivate);
    EXPECT_EQ(shown.Details(1).fullLink, links[2] + "&dn=2");
    // Row 2 copies row 0, which is not shown: among the rows shown it is the first of its link.
    EXPECT_EQ(shown.FirstWithSameLink(1), -1);
    EXPECT_EQ(SummaryText(shown.Count()), "共 2 个文件：成功 1 个，失败 1 个，重复 0 个");
}

}  // namespace
