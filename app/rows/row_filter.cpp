/*
 * Filters rows by a text search: it lists every matching row, tests a single row, or copies chosen
 * rows into a new table with the same columns.
 */
#include "app/rows/row_filter.h"

#include <numeric>

#include "app/rows/in_parts.h"

std::vector<int> MatchingRows(const RowTable& rows, const TextSearch& search)
{
    const auto count = size_t(rows.RowCount());
    std::vector<int> matching;
    // An empty search matches every row, numbered 0 to count minus one.
    if (search.Empty()) {
        matching.resize(count);
        std::iota(matching.begin(), matching.end(), 0);
        return matching;
    }
    // Only the texts of cells are searched (not full links or problems), each once; then the
    // rows are read in parts side by side, and the parts' rows joined in order.
    const std::vector<char> found = search.FindAll(rows.Texts());
    constexpr size_t kRowsForAThread = 100000;
    std::vector<std::vector<int>> parts(PartsOf(count, kRowsForAThread));
    // Each part pushes only to its own parts vector, and a row is taken at its first matching
    // cell.
    InParts(count, kRowsForAThread, [&](size_t part, size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row) {
            for (int column = 0; column < rows.ColumnCount(); ++column) {
                if (found[rows.CellText(int(row), column)] != 0) {
                    parts[part].push_back(int(row));
                    break;
                }
            }
        }
    });
    // The parts cover rising row ranges, so joining them in order keeps row order.
    matching = std::move(parts.front());
    for (size_t part = 1; part < parts.size(); ++part)
        matching.insert(matching.end(), parts[part].begin(), parts[part].end());
    return matching;
}

bool RowMatches(const RowTable& rows, int row, const TextSearch& search)
{
    // A row without a first cell is taken as absent and never matches.
    if (!rows.HasCell(row, 0))
        return false;
    for (int column = 0; column < rows.ColumnCount(); ++column)
        if (search.Finds(rows.Texts(), rows.CellText(row, column)))
            return true;
    return false;
}

RowTable TableOfRows(const RowTable& rows, const std::vector<int>& shown)
{
    RowTable table(rows.ColumnCount(), rows.LinkColumn(), rows.PathColumn());
    for (int row : shown) {
        const int copy = table.AppendRow();
        // Once the copy can hold no more rows, the rest of shown is dropped.
        if (copy < 0)
            break;
        for (int column = 0; column < rows.ColumnCount(); ++column)
            table.SetCell(copy, column, rows.Cell(row, column));
        table.SetDetails(copy, rows.Details(row));
    }
    return table;
}
