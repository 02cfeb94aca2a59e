#include "app/lists/list_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

QList<ListModel::Column> ModelColumns(const QList<ListView::Column>& columns)
{
    QList<ListModel::Column> model;
    for (const ListView::Column& column : columns)
        model.push_back({column.title, column.kind});
    return model;
}

// Cells that never draw the focus themselves: a list of whole rows shows it around the row.
class RowCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

ListView::ListView(const QList<Column>& columns, Selection selection, QWidget* parent)
    : QTableView(parent), rows_(new ListModel(ModelColumns(columns), this))
{
    setModel(rows_);  // before the sections' widths: the header has a section per column
    QHeaderView* titles = horizontalHeader();
    titles->setStretchLastSection(false);
    titles->setSectionsClickable(true);  // clickable, with no effect
    titles->setSectionsMovable(false);
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < columns.size(); ++i) {
        titles->resizeSection(i, columns[i].width);
        widths_.push_back(columns[i].width);
    }
    // No row titles; rows of one height that the user cannot change.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setCornerButtonEnabled(false);

    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);  // Tab moves on to the next control
    setSortingEnabled(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(selection == Selection::Rows ? ExtendedSelection : SingleSelection);
    setSelectionBehavior(selection == Selection::Cell ? SelectItems : SelectRows);
    if (selection != Selection::Cell)
        setItemDelegate(new RowCellDelegate(this));
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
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
    connect(rows_, &ListModel::RowsChanged, this, &ListView::RowsChanged);
    connect(rows_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (last != rows_->rowCount() - 1)
            otherLayoutChange_ = true;
        else if (firstAddedRow_ < 0)
            firstAddedRow_ = first;
        if (first == 0)
            FitRowHeight();
    });
    const auto otherChange = [this] { otherLayoutChange_ = true; };
    connect(rows_, &QAbstractItemModel::modelReset, this, otherChange);
    connect(rows_, &QAbstractItemModel::layoutChanged, this, otherChange);
    connect(rows_, &QAbstractItemModel::rowsRemoved, this, otherChange);
    connect(rows_, &QAbstractItemModel::rowsMoved, this, otherChange);
    connect(rows_, &QAbstractItemModel::columnsInserted, this, otherChange);
    connect(rows_, &QAbstractItemModel::columnsRemoved, this, otherChange);
    connect(rows_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex&) {
        if (topLeft.row() == 0)
            FitRowHeight();
    });
}

void ListView::FitRowHeight()
{
    if (rows_->rowCount() == 0)
        return;
    const int height = sizeHintForRow(0);
    if (height > 0 && height != verticalHeader()->defaultSectionSize())
        verticalHeader()->setDefaultSectionSize(height);
}

void ListView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (selectionBehavior() != SelectRows || !current.isValid() || !(hasFocus() || viewport()->hasFocus()))
        return;
    // The focus around the whole current row, as a list of rows shows it.
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    focus.state |= QStyle::State_KeyboardFocusChange;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor =
        palette().color(group, selectionModel()->isSelected(current) ? QPalette::Highlight : QPalette::Window);
    focus.rect = QRect(-horizontalHeader()->offset(), rowViewportPosition(current.row()), horizontalHeader()->length(),
                       rowHeight(current.row()));
    if (!focus.rect.intersects(event->rect()))
        return;
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void ListView::doItemsLayout()
{
    const int firstAdded = firstAddedRow_;
    const bool otherChange = otherLayoutChange_;
    firstAddedRow_ = -1;
    otherLayoutChange_ = false;
    // The view's place is still the one last painted: a row that starts below the viewport's
    // bottom was not shown, and the rows above it are as they were. Every row has the first
    // row's height, so a row's place is its number times that height (the header would work
    // it out by adding up all its rows, ten times a second in a batch).
    const QHeaderView* rows = verticalHeader();
    if (!otherChange && firstAdded > 0 &&
        qint64(firstAdded) * rows->defaultSectionSize() - rows->offset() >= viewport()->height()) {
        updateGeometries();  // the scroll bars' range
        return;
    }
    QTableView::doItemsLayout();
}

void ListView::changeEvent(QEvent* event)
{
    otherLayoutChange_ = true;
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitRowHeight();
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

void ListView::HoldNewRows(bool held)
{
    rows_->HoldNewRows(held);
}

int ListView::SelectedRow() const
{
    if (selectionMode() == SingleSelection) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : rows_->RowOfShown(selected.first().row());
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
            rows.push_back(rows_->RowOfShown(row));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ListView::Filter(std::vector<int> kept, std::function<bool(int row)> keepsNewRow)
{
    rows_->Filter(std::move(kept), std::move(keepsNewRow));
}

void ListView::ShowAll()
{
    rows_->ShowAll();
}

const std::vector<int>* ListView::FilteredRows() const
{
    return rows_->FilteredRows();
}

void ListView::SetGrowingColumns(const QList<int>& columns)
{
    growingColumns_.clear();
    for (int column : columns)
        if (column >= 0 && column < widths_.size())
            growingColumns_.append(column);
    startWidth_ = width();
    Stretch();
}

void ListView::Stretch()
{
    const auto count = int(growingColumns_.size());
    if (count == 0)
        return;
    const int extra = std::max(0, width() - startWidth_);
    for (int i = 0; i < count; ++i) {
        const int column = growingColumns_[i];
        header()->resizeSection(column, widths_[column] + extra / count + (i < extra % count ? 1 : 0));
    }
}

void ListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    Stretch();
}

void ListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

QModelIndex ListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int rows = rows_->rowCount();
    if (!current.isValid() || rows == 0)
        return QTableView::moveCursor(cursorAction, modifiers);  // the first cell, if any
    switch (cursorAction) {
    case MoveLeft:
    case MoveRight: {
        const bool right = cursorAction == MoveRight;
        if (selectionBehavior() == SelectItems) {
            const QModelIndex beside = current.siblingAtColumn(current.column() + (right ? 1 : -1));
            if (beside.isValid())
                return beside;
        }
        horizontalScrollBar()->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                                   : QAbstractSlider::SliderSingleStepSub);
        return current;
    }
    case MoveHome:
        return current.siblingAtRow(0);
    case MoveEnd:
        return current.siblingAtRow(rows - 1);
    case MovePageUp:
    case MovePageDown: {
        // The row a page above or below the current one's place in the list: the row at that
        // height, else the first or the last.
        const int height = verticalHeader()->defaultSectionSize();
        const int top = verticalScrollBar()->value();
        const int page = cursorAction == MovePageUp ? -viewport()->height() : viewport()->height();
        const int y = (current.row() - top) * height + page;
        const int row = top + (y < 0 ? -((-y + height - 1) / height) : y / height);
        if (row >= 0 && row < rows)
            return current.siblingAtRow(row);
        return current.siblingAtRow(cursorAction == MovePageUp ? 0 : rows - 1);
    }
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void ListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the rows' area sends this here; the header keeps its right-clicks to itself.
    if (event->reason() == QContextMenuEvent::Mouse)
        emit RightClicked(rows_->RowOfShown(indexAt(event->pos()).row()));
    else
        RequestMenuFromKeyboard();
    event->accept();
}

void ListView::RequestMenuFromKeyboard()
{
    // `row` counts the rows shown; the signal names the row of the whole list.
    const int row = currentIndex().isValid() ? currentIndex().row() : rows_->ShownRowOf(SelectedRow());
    if (row < 0 || row >= rows_->rowCount())
        return;
    const QModelIndex index = rows_->index(row, 0);
    if (!selectionModel()->isRowSelected(row, QModelIndex()))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    const int bottom = std::clamp(rowViewportPosition(row) + rowHeight(row), 0, viewport()->height());
    emit MenuKeyPressed(rows_->RowOfShown(row), viewport()->mapToGlobal(QPoint(0, bottom)));
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    // The keys of a context menu: Menu, and Shift+F10 where a keyboard has no Menu key.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    if (menuKey || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        RequestMenuFromKeyboard();
        event->accept();
        return;
    }
    if (event == QKeySequence::Copy && isSignalConnected(QMetaMethod::fromSignal(&ListView::CopyRequested))) {
        emit CopyRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
