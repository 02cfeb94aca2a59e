/*
 * Keeps a result list's rows as numbers into a shared TextStore. The table tells the store how
 * many rows it holds, so the store empties itself once no table holds any. Cells lie in one flat
 * vector, row after row. Count and FirstWithSameLink build the link index lazily through Index,
 * and SetCell, SetDetails and Clear call Changed so that an index already covering an edited row
 * is rebuilt on the next query.
 */
#include "app/rows/row_table.h"

#include <limits>

RowTable::RowTable(int columns, int linkColumn, int pathColumn)
    : columns_(columns), linkColumn_(linkColumn), pathColumn_(pathColumn)
{
}

RowTable::~RowTable()
{
    // A moved-from table has a null store and no rows to give back.
    if (store_ != nullptr)
        store_->CountRows(-rows_);
}

void RowTable::ShareTextsWith(const RowTable& other)
{
    // A table with rows holds numbers of its current store, which would name other texts in
    // another store.
    if (rows_ == 0)
        store_ = other.store_;
}

int RowTable::AppendRow()
{
    // rows_ is an int, so this keeps rows_++ from overflowing.
    if (rows_ == std::numeric_limits<int>::max())
        return -1;
    cells_.resize(cells_.size() + size_t(columns_));
    store_->CountRows(1);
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
    // Paths go through Append, so a path set just after the same path in the other table reuses
    // that copy; every other column is interned.
    cells_[size_t(row) * size_t(columns_) + size_t(column)] =
        column == pathColumn_ ? store_->Append(bytes) : store_->Intern(bytes);
    // Only the link column feeds the index, so editing other cells leaves it valid.
    if (column == linkColumn_)
        Changed(row);
}

std::string_view RowTable::Cell(int row, int column) const
{
    if (!HasCell(row, column))
        return {};
    return store_->Text(cells_[size_t(row) * size_t(columns_) + size_t(column)]);
}

void RowTable::SetDetails(int row, const LinkDetails& details)
{
    if (!HasCell(row, 0))
        return;
    if (details_.size() <= size_t(row))
        details_.resize(size_t(row) + 1);
    details_[size_t(row)] = {store_->Intern(details.fullLink, TextUse::Detail),
                             store_->Intern(details.problem, TextUse::Detail),
                             details.size,
                             details.failed,
                             details.isPrivate,
                             details.archivePathSize};
    // The failed flag decides whether the row enters the link index, so new details can change it.
    Changed(row);
}

LinkDetails RowTable::Details(int row) const
{
    if (row < 0 || size_t(row) >= details_.size())
        return {};
    const Details_& kept = details_[size_t(row)];
    return {store_->Text(kept.fullLink), store_->Text(kept.problem), kept.size, kept.failed, kept.isPrivate,
            kept.archivePathSize};
}

void RowTable::Clear()
{
    cells_.clear();
    cells_.shrink_to_fit();
    details_.clear();
    details_.shrink_to_fit();
    store_->CountRows(-rows_);
    rows_ = 0;
    Changed(0);
}

void RowTable::Changed(int row)
{
    if (row >= indexed_)
        return;  // the index reaches it later
    // Reindexing from row 0 is needed because a changed link or state can change the first row of
    // a link for every later row.
    indexed_ = 0;
    tally_ = {};
    firstRowOfLink_.clear();
    firstWithSameLink_.clear();
    firstWithSameLink_.shrink_to_fit();
}

void RowTable::Index() const
{
    firstWithSameLink_.reserve(size_t(rows_));
    for (; indexed_ < rows_; ++indexed_) {
        ++tally_.rows;
        int first = -1;
        // Example: links A, A (failed), A give firstWithSameLink_ {-1, -1, 0} and a tally of 3
        // rows, 1 failed, 1 duplicate; a failed row never enters firstRowOfLink_.
        if (Details(indexed_).failed) {
            ++tally_.failed;
        } else if (linkColumn_ != kNoColumn) {
            // Interned: the same link is the same number.
            const TextId link = cells_[size_t(indexed_) * size_t(columns_) + size_t(linkColumn_)];
            // try_emplace keeps the earliest loaded row for each link and reports a link seen
            // before.
            const auto [at, added] = firstRowOfLink_.try_emplace(link, indexed_);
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
    // Index brings the vector up to rows_, so the lookup below is in range.
    Index();
    return firstWithSameLink_[size_t(row)];
}
