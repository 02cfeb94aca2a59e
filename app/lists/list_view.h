#pragma once
// ListView: a report list (rows and titled columns) with no sorting, no editing, no grid and no
// images. Rows and columns are counted from 0. The rows live in a ListModel of bytes, so a row
// costs no item object and a cell change repaints one cell. A cell shows at most 1,024
// characters on one line; its tooltip shows the rest.
//
// Every row has the height of the first: the view places a row by its number, so new rows at
// the end cost the view only their own count, however many rows it holds. (A tree view lays out
// every row again whenever rows are added: over a batch of 300,000 files, seconds of work.)

#include <QHeaderView>
#include <QList>
#include <QString>
#include <QTableView>
#include <functional>
#include <string_view>
#include <vector>

#include "app/lists/list_model.h"

class ListView final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListView)

public:
    struct Column {
        QString title;
        int width;
        ListModel::CellKind kind = ListModel::CellKind::Text;
    };
    enum class Selection {
        Cell,      // one cell at a time: a click selects the cell that was hit
        WholeRow,  // one row at a time: a click anywhere in the row selects it and highlights it
        Rows,      // whole rows as WholeRow, several at a time: Ctrl+click, Shift+click, Ctrl+A
    };
    ListView(const QList<Column>& columns, Selection selection, QWidget* parent);

    // Adds a row with empty cells after the last one; returns its index (the number of rows
    // before the call), or -1 when no row can be added.
    int AppendRow();
    // The cell shows the text; nothing happens for a row or column that does not exist.
    void SetCell(int row, int column, const QString& text);
    // The same from the bytes the conversion gave (see ListModel::SetCellBytes).
    void SetCellBytes(int row, int column, std::string_view bytes);
    // The cell's text; empty when the cell is empty or does not exist.
    QString GetCell(int row, int column) const;
    int RowCount() const;
    // Keeps with a row what its cells do not show: its full link (read by FullLink), the
    // sentence that says why its file did not load cleanly (shown in the row's tooltips), its
    // size and whether it failed. Nothing happens for a row that does not exist.
    void SetRowDetails(int row, const LinkDetails& details);
    // Empty when the row does not exist or has none.
    QString FullLink(int row) const;
    // Every row as bytes, with the list's counts and duplicates.
    const RowTable& Rows() const;
    // Keeps its texts with `other`'s, while both are empty: two lists that show the same paths
    // keep each path once.
    void ShareTextsWith(const ListView& other);
    // Empties the list; no row is selected afterwards.
    void DeleteAllRows();
    // The selected row, -1 when none is; with several, the first of them.
    int SelectedRow() const;
    // The selected rows in row order.
    std::vector<int> SelectedRows() const;
    // Lets the next repaint show the rows added so far; without it they reach the view at the
    // list's next round of events, which may come after that repaint.
    void ShowNewRows();
    // While held, new rows reach the view only at ShowNewRows (ListModel::HoldNewRows).
    void HoldNewRows(bool held);
    // The columns share what the list grows beyond its width now (its starting width), in equal
    // parts: at that width and below every column has the width it was made with.
    void SetGrowingColumns(const QList<int>& columns);
    // Shows only the rows in `kept` and the new rows `keepsNewRow` keeps (ListModel::Filter);
    // no row is selected afterwards. Row numbers stay those of the whole list.
    void Filter(std::vector<int> kept, std::function<bool(int row)> keepsNewRow);
    // Shows every row again; no row is selected afterwards.
    void ShowAll();
    // The rows shown while a filter is on, in row order; null without a filter.
    const std::vector<int>* FilteredRows() const;

    // The column titles.
    QHeaderView* header() const { return horizontalHeader(); }

    // Keeps the list where it is sideways when a cell becomes current: the link column is wider
    // than the list, and a click in it would otherwise scroll its end into view.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Rows added below the rows shown change only the scroll bar: the rows shown are not
    // painted again (a batch adds rows 30 times a second; a whole list painted each time was
    // most of the window's own work during a batch). Anything else lays out and paints as usual.
    void doItemsLayout() override;

signals:
    // A right-click on a row or on the empty part of the list (not on the header), after the
    // list has handled the click itself (a click on a row selects it). `row` is the row under
    // the pointer, -1 for none.
    void RightClicked(int row);
    // The Menu key or Shift+F10, with a current row (else the first selected one): that row,
    // selected alone first unless it is selected already and scrolled into view, and `at`, the
    // point under its left end where the menu opens (global).
    void MenuKeyPressed(int row, QPoint at);
    // Ctrl+C, when something is connected here; otherwise the list copies its current cell.
    void CopyRequested();
    // What the shown rows hold has changed (ListModel::RowsChanged).
    void RowsChanged();

protected:
    // The keys of a report list: Left and Right scroll sideways (or, selecting cells, move to
    // the cell beside), Home and End go to the first and the last row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Stretch();
    // Emits MenuKeyPressed for the current row, if any.
    void RequestMenuFromKeyboard();
    // Every row takes the height the first row's cells ask for, as soon as there is one.
    void FitRowHeight();

    ListModel* rows_;  // owned by the list
    // What changed since the last layout: the first row added at the end, -1 for none; whether
    // anything else changed that the rows shown may depend on.
    int firstAddedRow_ = -1;
    bool otherLayoutChange_ = false;
    QList<int> widths_;
    QList<int> growingColumns_;
    int startWidth_ = 0;  // the list's width when SetGrowingColumns was called
};
