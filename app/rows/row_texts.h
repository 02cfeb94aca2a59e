#pragma once
// Texts made from the rows of the lower list: the summary line and the valid links.

#include <string>
#include <string_view>

#include "app/rows/row_table.h"

// "共 N 个文件：成功 S 个，失败 F 个，重复 D 个"; empty when there are no rows.
[[nodiscard]] std::string SummaryText(const Tally& tally);

// The link of every loaded row, the first row of each link only, in row order.
struct ValidLinks {
    std::string text;    // each link followed by the separator
    int count = 0;       // links in `text`
    int failed = 0;      // rows left out because their file did not load
    int duplicates = 0;  // loaded rows left out because an earlier row has their link
};
[[nodiscard]] ValidLinks CollectValidLinks(const RowTable& rows, std::string_view separator);
