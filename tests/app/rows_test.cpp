// The rows of the lists without widgets: the counts of the summary line, which rows repeat an
// earlier link, the valid links, and how paths read.
#include "app/rows/row_table.h"
#include "app/rows/row_texts.h"
#include "app/rows/text_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kLinkColumn = 2;

std::string Link(char digit)
{
    return "magnet:?xt=urn:btih:" + std::string(40, digit);
}

// One row per entry: its link, and whether its file failed.
struct Row {
    std::string link;
    bool failed = false;
};

RowTable TableOf(const std::vector<Row>& rows)
{
    RowTable table(3, kLinkColumn);
    for (const Row& row : rows) {
        const int index = table.AppendRow();
        table.SetCell(index, 0, "/t/" + std::to_string(index) + ".torrent");
        table.SetCell(index, kLinkColumn, row.link);
        table.SetDetails(index, {row.link + "&dn=x", row.failed ? "坏了。" : "", 1, row.failed});
    }
    return table;
}

const std::string kBare = "magnet:?xt=urn:btih:";

// A failed row never counts as a copy, even of another failed row's bare link; a copy points at
// the first loaded row with its link, not at a failed one before it.
TEST(RowTable, CountsFailuresAndCopiesOfEarlierLoadedRows)
{
    const RowTable table = TableOf({
        {Link('a')},        // 0
        {kBare, true},      // 1
        {Link('b'), true},  // 2: a no-info file whose link a later loaded row shares
        {Link('a')},        // 3: copy of 0
        {kBare, true},      // 4
        {Link('b')},        // 5: the first loaded row with this link
        {Link('b')},        // 6: copy of 5
        {Link('c')},        // 7
    });
    const Tally tally = table.Count();
    EXPECT_EQ(tally.rows, 8);
    EXPECT_EQ(tally.failed, 3);
    EXPECT_EQ(tally.Succeeded(), 5);
    EXPECT_EQ(tally.duplicates, 2);
    const int expected[] = {-1, -1, -1, 0, -1, -1, 5, -1};
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(table.FirstWithSameLink(row), expected[row]) << row;
    EXPECT_EQ(table.FirstWithSameLink(8), -1);
    EXPECT_EQ(table.FirstWithSameLink(-1), -1);
}

// The counts follow rows added after a first count, changes to rows counted already, and
// emptying: the same as counting afresh.
TEST(RowTable, CountsStayRightAsRowsComeAndChange)
{
    RowTable table(3, kLinkColumn);
    EXPECT_EQ(table.Count().rows, 0);
    for (char digit : {'a', 'b', 'a'}) {
        const int row = table.AppendRow();
        table.SetCell(row, kLinkColumn, Link(digit));
        EXPECT_EQ(table.Count().rows, row + 1);
    }
    EXPECT_EQ(table.Count().duplicates, 1);
    table.SetDetails(0, {Link('a'), "坏了。", 0, true});  // row 0 failed after all: row 2 is the first 'a'
    EXPECT_EQ(table.Count().failed, 1);
    EXPECT_EQ(table.Count().duplicates, 0);
    EXPECT_EQ(table.FirstWithSameLink(2), -1);
    table.SetCell(1, kLinkColumn, Link('a'));  // now row 2 repeats row 1
    EXPECT_EQ(table.FirstWithSameLink(2), 1);
    table.Clear();
    EXPECT_EQ(table.Count().rows, 0);
    EXPECT_EQ(table.AppendRow(), 0);
    EXPECT_EQ(table.FirstWithSameLink(0), -1);
    EXPECT_EQ(table.Count().rows, 1);
}

TEST(RowTable, CellsKeepTheirBytesAndIgnoreWhatDoesNotExist)
{
    RowTable table(3, kLinkColumn);
    const int row = table.AppendRow();
    const std::string bytes("a\0\xff\xfe name", 9);
    table.SetCell(row, 1, bytes);
    table.SetCell(row, 3, "no such column");
    table.SetCell(1, 0, "no such row");
    table.SetDetails(1, {"x", "y", 1, true});
    EXPECT_EQ(table.Cell(row, 1), bytes);
    EXPECT_EQ(table.Cell(row, 0), "");
    EXPECT_EQ(table.Cell(1, 0), "");
    EXPECT_EQ(table.Cell(row, -1), "");
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_FALSE(table.Details(0).failed);  // no details: a loaded row
    EXPECT_EQ(table.Details(1).fullLink, "");
}

TEST(TextStore, KeepsEachInternedTextOnceAndThePathJustAppended)
{
    TextStore store;
    const TextId name = store.Intern("纪录片");
    EXPECT_EQ(store.Intern("纪录片"), name);
    EXPECT_NE(store.Intern("纪录"), name);
    EXPECT_EQ(store.Intern(""), 0u);
    EXPECT_EQ(store.Text(0), "");
    EXPECT_EQ(store.Text(name), "纪录片");
    EXPECT_EQ(store.Text(9999), "");

    const TextId path = store.Append("/t/a.torrent");
    EXPECT_EQ(store.Append("/t/a.torrent"), path);  // the lower list's row of the same file
    const TextId other = store.Append("/t/b.torrent");
    EXPECT_NE(other, path);
    EXPECT_NE(store.Append("/t/a.torrent"), path);  // not the last any more: kept again
    EXPECT_EQ(store.Count(), 6u);

    // Many texts across blocks, and some larger than a block, all read back as they were.
    std::vector<std::pair<TextId, std::string>> kept;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "text " + std::to_string(i) + std::string(size_t(i % 97), 'x');
        if (i % 5000 == 0)
            text += std::string(300000, char('a' + i / 5000));
        kept.emplace_back(i % 2 ? store.Intern(text) : store.Append(text), text);
    }
    for (const auto& [id, text] : kept)
        ASSERT_EQ(store.Text(id), text);
    EXPECT_EQ(store.Text(name), "纪录片");
}

// Two tables of one store: a path set in both is kept once; the store empties when neither
// holds a row.
TEST(RowTable, TablesThatShareAStoreKeepEachPathOnce)
{
    RowTable files(1, RowTable::kNoColumn, 0);
    RowTable links(3, kLinkColumn, 0);
    links.ShareTextsWith(files);
    for (int i = 0; i < 100; ++i) {
        const std::string path = "/t/" + std::to_string(i) + ".torrent";
        files.SetCell(files.AppendRow(), 0, path);
        const int row = links.AppendRow();
        links.SetCell(row, 0, path);
        links.SetCell(row, 1, "same name");
        links.SetCell(row, kLinkColumn, Link('a'));
        links.SetDetails(row, {Link('a') + "&dn=same%20name", "", 1, false});
    }
    EXPECT_EQ(files.TextCount(), 1u + 100 + 3);  // the empty text, the paths, name, link, full link
    EXPECT_EQ(links.Cell(99, 0), "/t/99.torrent");
    EXPECT_EQ(files.Cell(99, 0), "/t/99.torrent");
    EXPECT_EQ(links.Details(42).fullLink, Link('a') + "&dn=same%20name");
    EXPECT_EQ(links.Count().duplicates, 99);

    links.Clear();
    EXPECT_EQ(files.Cell(99, 0), "/t/99.torrent");  // the other table still holds its rows
    files.Clear();
    EXPECT_EQ(files.TextCount(), 1u);
    files.SetCell(files.AppendRow(), 0, "/t/new.torrent");
    EXPECT_EQ(files.Cell(0, 0), "/t/new.torrent");
}

TEST(SummaryText, SaysTheCountsOrNothing)
{
    EXPECT_EQ(SummaryText({}), "");
    EXPECT_EQ(SummaryText({3480, 12, 3294}), "共 3480 个文件：成功 3468 个，失败 12 个，重复 3294 个");
    EXPECT_EQ(SummaryText({1, 0, 0}), "共 1 个文件：成功 1 个，失败 0 个，重复 0 个");
    // Folders the batch could not read are counted after the files, and only when there are some.
    EXPECT_EQ(SummaryText({3, 1, 0}, 0), "共 3 个文件：成功 2 个，失败 1 个，重复 0 个");
    EXPECT_EQ(SummaryText({3, 1, 0}, 2), "共 3 个文件：成功 2 个，失败 1 个，重复 0 个，2 个文件夹无法读取");
    EXPECT_EQ(SummaryText({}, 1), "共 0 个文件：成功 0 个，失败 0 个，重复 0 个，1 个文件夹无法读取");
}

TEST(CollectValidLinks, TakesTheFirstRowOfEachLoadedLinkInRowOrder)
{
    const RowTable table =
        TableOf({{Link('b')}, {kBare, true}, {Link('a')}, {Link('b')}, {Link('c'), true}, {Link('c')}, {Link('a')}});
    const ValidLinks valid = CollectValidLinks(table, "\r\n");
    EXPECT_EQ(valid.text, Link('b') + "\r\n" + Link('a') + "\r\n" + Link('c') + "\r\n");
    EXPECT_EQ(valid.count, 3);
    EXPECT_EQ(valid.failed, 2);
    EXPECT_EQ(valid.duplicates, 2);

    const ValidLinks none = CollectValidLinks(TableOf({{kBare, true}}), "\n");
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.failed, 1);
}

}  // namespace
