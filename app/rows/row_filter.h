#pragma once
// The rows a find bar keeps: those with a cell that holds the needle (TextSearch), found by one
// search over the texts of the table's store, each text once however many rows show it. A list
// that keeps only these rows keeps their numbers (4 bytes a row shown), not a copy of them.

#include <vector>

#include "app/rows/row_table.h"
#include "app/rows/text_search.h"

// In row order, the rows of `rows` with any cell that holds the needle; every row for an empty
// needle.
[[nodiscard]] std::vector<int> MatchingRows(const RowTable& rows, const TextSearch& search);

// Whether one row has a cell that holds the needle: for rows that come after the search.
[[nodiscard]] bool RowMatches(const RowTable& rows, int row, const TextSearch& search);

// A table of the `shown` rows of `rows` alone, in their order, with their details: what the
// commands on "all" rows act on while a filter is on, so that they count, copy and compare the
// rows shown exactly as they would a list that held only those.
[[nodiscard]] RowTable TableOfRows(const RowTable& rows, const std::vector<int>& shown);
