/*
 * Wraps a ListModel, owned as the view's child, in a tree view set up as a flat, read-only list,
 * and passes the row and cell calls straight through to that model. On top of it the view adds
 * selection queries, one column that widens to fill what the others leave, a sideways scroll
 * position that holds while rows are scrolled into view, and signals for a right-click on the rows
 * and for the copy shortcut.
 */
#include "app/toolkit/list_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QScrollBar>
#include <algorithm>

namespace {

// Only each column's title and kind reach the model; the width stays with the view.
QList<ListModel::Column> ModelColumns(const QList<ListView::Column>& columns)
{
    QList<ListModel::Column> model;
    for (const ListView::Column& column : columns)
        model.push_back({column.title, column.kind});
    return model;
}

}  // namespace

ListView::ListView(const QList<Column>& columns, Selection selection, QWidget* parent)
    : QTreeView(parent), rows_(new ListModel(ModelColumns(columns), this))
{
    setModel(rows_);  // before the sections' widths: the header has a section per column
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);  // clickable, with no effect
    header()->setSortIndicatorShown(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // widths_ keeps each column's starting width, which Stretch uses as the least width of the
    // stretching column.
    for (int i = 0; i < columns.size(); ++i) {
        header()->resizeSection(i, columns[i].width);
        widths_.push_back(columns[i].width);
    }

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setEditTriggers(NoEditTriggers);
    // Selection::Rows allows several rows; any other choice allows one, and Selection::Cell
    // selects single cells rather than whole rows.
    setSelectionMode(selection == Selection::Rows ? ExtendedSelection : SingleSelection);
    setSelectionBehavior(selection == Selection::Cell ? SelectItems : SelectRows);
    setAllColumnsShowFocus(selection != Selection::Cell);
    setHorizontalScrollMode(ScrollPerPixel);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    // Black on white; the selection is highlighted only while the list has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(colours);
    // Row changes reported by the model are emitted again as the view's own RowsChanged.
    connect(rows_, &ListModel::RowsChanged, this, &ListView::RowsChanged);
}

int ListView::AppendRow()
{
    return rows_->AppendRow();
}

void ListView::SetCell(int row, int column, const QString& text)
{
    rows_->SetCell(row, column, text);
}

QString ListView::GetCell(int row, int column) const
{
    return rows_->Cell(row, column);
}

int ListView::RowCount() const
{
    return rows_->RowCount();
}

void ListView::SetCellBytes(int row, int column, std::string_view bytes)
{
    rows_->SetCellBytes(row, column, bytes);
}

void ListView::SetRowDetails(int row, const LinkDetails& details)
{
    rows_->SetRowDetails(row, details);
}

void ListView::ShareTextsWith(const ListView& other)
{
    rows_->ShareTextsWith(*other.rows_);
}

const RowTable& ListView::Rows() const
{
    return rows_->Rows();
}

QString ListView::FullLink(int row) const
{
    return rows_->FullLink(row);
}

void ListView::DeleteAllRows()
{
    rows_->DeleteAllRows();  // a reset of the model also clears the selection
}

void ListView::ShowNewRows()
{
    rows_->ShowNewRows();
}

int ListView::SelectedRow() const
{
    // In single selection the first selected index gives the row, whether a single cell or a whole
    // row is selected.
    if (selectionMode() == SingleSelection) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.first().row();
    }
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

std::vector<int> ListView::SelectedRows() const
{
    std::vector<int> rows;
    // The selection is kept as ranges: a selection of every row is one range, however many rows.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    // Ranges come in any order and may repeat a row; sorting and unique give each row once,
    // ascending: ranges 7 to 9 and 2 to 3 give 2, 3, 7, 8, 9.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ListView::SetStretchColumn(int column)
{
    stretchColumn_ = column;
    Stretch();
}

void ListView::Stretch()
{
    // A column out of range, such as a negative one, leaves every width as it is.
    if (stretchColumn_ < 0 || stretchColumn_ >= widths_.size())
        return;
    int others = 0;
    for (int i = 0; i < widths_.size(); ++i)
        if (i != stretchColumn_)
            others += header()->sectionSize(i);
    // With a viewport 800 wide and the other columns 300 in all, the column gets 500; at 400 wide
    // a column that started at 200 keeps 200, and the list scrolls sideways.
    header()->resizeSection(stretchColumn_, std::max(widths_[stretchColumn_], viewport()->width() - others));
}

void ListView::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, so the viewport already has its new width when Stretch reads
    // it.
    QTreeView::resizeEvent(event);
    Stretch();
}

void ListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Bringing a row into view should scroll only up or down, so the sideways position is put back
    // after the base call.
    const int sideways = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

void ListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the rows' area sends this here; the header keeps its right-clicks to itself.
    if (event->reason() == QContextMenuEvent::Mouse)
        emit RightClicked(indexAt(event->pos()).row());
    event->accept();
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    // The copy shortcut is taken over only when something listens to CopyRequested; otherwise the
    // tree view handles the key as usual.
    if (event == QKeySequence::Copy && isSignalConnected(QMetaMethod::fromSignal(&ListView::CopyRequested))) {
        emit CopyRequested();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
