/*
 * Builds the lower list's Chinese texts from a RowTable's tally, row details and link index.
 */
#include "app/rows/row_texts.h"

std::string SummaryText(const Tally& tally, int unreadableFolders)
{
    if (tally.rows == 0 && unreadableFolders == 0)
        return {};
    // Example: 5 rows, 1 failed, 2 duplicates give "共 5 个文件：成功 4 个，失败 1 个，重复 2 个".
    std::string text = "共 " + std::to_string(tally.rows) + " 个文件：成功 " + std::to_string(tally.Succeeded()) +
                       " 个，失败 " + std::to_string(tally.failed) + " 个，重复 " + std::to_string(tally.duplicates) +
                       " 个";
    if (unreadableFolders > 0)
        text += "，" + std::to_string(unreadableFolders) + " 个文件夹无法读取";
    return text;
}

std::string RowNotes(const RowTable& rows, int row)
{
    const LinkDetails details = rows.Details(row);
    std::string notes;
    // Empty lines are skipped and LF goes only between lines, so a row with nothing to say gives
    // an empty string.
    const auto addLine = [&notes](std::string_view line) {
        if (!line.empty())
            notes.append(notes.empty() ? "" : "\n").append(line);
    };
    if (const int first = rows.FirstWithSameLink(row); first != -1)
        addLine("重复：与第 " + std::to_string(first + 1) + " 行的链接相同");
    if (details.isPrivate)
        addLine("私有种子：只能通过它自己的 tracker 下载");
    addLine(details.problem);
    return notes;
}

ValidLinks CollectValidLinks(const RowTable& rows, std::string_view separator)
{
    ValidLinks valid;
    const Tally tally = rows.Count();
    valid.failed = tally.failed;
    valid.duplicates = tally.duplicates;
    for (int row = 0; row < rows.RowCount(); ++row) {
        // Failed rows and rows repeating an earlier loaded row's link are left out, matching the
        // counts copied from the tally above.
        if (rows.Details(row).failed || rows.FirstWithSameLink(row) != -1)
            continue;
        // The separator follows every link, the last one included.
        valid.text.append(rows.Cell(row, rows.LinkColumn())).append(separator);
        ++valid.count;
    }
    return valid;
}
