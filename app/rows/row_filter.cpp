#include "app/rows/row_filter.h"

std::vector<int> MatchingRows(const RowTable& rows, const TextSearch& search)
{
    std::vector<int> matching;
    if (search.Empty()) {
        matching.resize(size_t(rows.RowCount()));
        for (size_t row = 0; row < matching.size(); ++row)
            matching[row] = int(row);
        return matching;
    }
    // Only the texts of cells are searched (not full links or problems), each once.
    std::vector<char> wanted(rows.Texts().Count(), 0);
    for (int row = 0; row < rows.RowCount(); ++row)
        for (int column = 0; column < rows.ColumnCount(); ++column)
            wanted[rows.CellText(row, column)] = 1;
    wanted[0] = 0;
    const std::vector<char> found = search.FindAll(rows.Texts(), wanted);
    for (int row = 0; row < rows.RowCount(); ++row) {
        for (int column = 0; column < rows.ColumnCount(); ++column) {
            if (found[rows.CellText(row, column)] != 0) {
                matching.push_back(row);
                break;
            }
        }
    }
    return matching;
}

bool RowMatches(const RowTable& rows, int row, const TextSearch& search)
{
    if (!rows.HasCell(row, 0))
        return false;
    for (int column = 0; column < rows.ColumnCount(); ++column)
        if (search.Finds(rows.Cell(row, column)))
            return true;
    return false;
}

RowTable TableOfRows(const RowTable& rows, const std::vector<int>& shown)
{
    RowTable table(rows.ColumnCount(), rows.LinkColumn(), rows.PathColumn());
    for (int row : shown) {
        const int copy = table.AppendRow();
        if (copy < 0)
            break;
        for (int column = 0; column < rows.ColumnCount(); ++column)
            table.SetCell(copy, column, rows.Cell(row, column));
        table.SetDetails(copy, rows.Details(row));
    }
    return table;
}
