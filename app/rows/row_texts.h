#pragma once
// Texts made from the rows of the lower list: the summary line, what a row is, and the valid
// links.

#include <string>
#include <string_view>

#include "app/rows/row_table.h"

// "共 N 个文件：成功 S 个，失败 F 个，重复 D 个", followed by "，N 个文件夹无法读取" when the batch
// met `unreadableFolders` > 0 folders it could not read; empty when there are neither rows nor
// such folders.
[[nodiscard]] std::string SummaryText(const Tally& tally, int unreadableFolders = 0);

// What the tooltip of a row's link says before the link, one line each, LF between: that it is
// a copy ("重复：与第 N 行的链接相同", N counted from 1), that it is private, then the row's
// problem (why its file did not load, or its warnings). Empty for a row with none of these.
[[nodiscard]] std::string RowNotes(const RowTable& rows, int row);

// The link of every loaded row, the first row of each link only, in row order.
struct ValidLinks {
    std::string text;    // each link followed by the separator
    int count = 0;       // links in `text`
    int failed = 0;      // rows left out because their file did not load
    int duplicates = 0;  // loaded rows left out because an earlier row has their link
};
[[nodiscard]] ValidLinks CollectValidLinks(const RowTable& rows, std::string_view separator);
