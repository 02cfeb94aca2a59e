#include "app/rows/row_table.h"

#include <limits>

RowTable::RowTable(int columns, int linkColumn) : columns_(columns), linkColumn_(linkColumn)
{
}

int RowTable::AppendRow()
{
    if (rows_ == std::numeric_limits<int>::max())
        return -1;
    cells_.resize(cells_.size() + size_t(columns_));
    return rows_++;
}

bool RowTable::HasCell(int row, int column) const
{
    return row >= 0 && row < rows_ && column >= 0 && column < columns_;
}

void RowTable::SetCell(int row, int column, std::string_view bytes)
{
    if (!HasCell(row, column))
        return;
    cells_[size_t(row) * size_t(columns_) + size_t(column)].assign(bytes);
    if (column == linkColumn_)
        Changed(row);
}

std::string_view RowTable::Cell(int row, int column) const
{
    if (!HasCell(row, column))
        return {};
    return cells_[size_t(row) * size_t(columns_) + size_t(column)];
}

void RowTable::SetDetails(int row, LinkDetails details)
{
    if (!HasCell(row, 0))
        return;
    if (details_.size() <= size_t(row))
        details_.resize(size_t(row) + 1);
    details_[size_t(row)] = std::move(details);
    Changed(row);
}

const LinkDetails& RowTable::Details(int row) const
{
    static const LinkDetails kNone;
    return row >= 0 && size_t(row) < details_.size() ? details_[size_t(row)] : kNone;
}

void RowTable::Clear()
{
    cells_.clear();
    details_.clear();
    rows_ = 0;
    Changed(0);
}

void RowTable::Changed(int row)
{
    if (row >= indexed_)
        return;  // the index reaches it later
    indexed_ = 0;
    tally_ = {};
    firstRowOfLink_.clear();
    firstWithSameLink_.clear();
}

void RowTable::Index() const
{
    for (; indexed_ < rows_; ++indexed_) {
        ++tally_.rows;
        int first = -1;
        if (Details(indexed_).failed) {
            ++tally_.failed;
        } else if (linkColumn_ != kNoLinkColumn) {
            const auto [at, added] = firstRowOfLink_.try_emplace(std::string(Cell(indexed_, linkColumn_)), indexed_);
            if (!added) {
                first = at->second;
                ++tally_.duplicates;
            }
        }
        firstWithSameLink_.push_back(first);
    }
}

Tally RowTable::Count() const
{
    Index();
    return tally_;
}

int RowTable::FirstWithSameLink(int row) const
{
    if (row < 0 || row >= rows_)
        return -1;
    Index();
    return firstWithSameLink_[size_t(row)];
}
