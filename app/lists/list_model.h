#pragma once
// ListModel: the rows of a ListView, kept as bytes in a Qt-free RowTable and shown as text when a
// view asks. A row is added, a cell or a row's details set and the whole list emptied; nothing
// else changes it, and it offers no sorting, no editing, no check boxes and no images.
//
// A path cell keeps the file system's bytes and reads them folder by folder; any other cell
// keeps UTF-8 (a name that is not UTF-8 is read by TextAsUtf8, as GB18030, when it is set).
//
// Added rows reach the views together, at ShowNewRows or else at the next round of events,
// instead of one by one: a batch adds thousands of rows between two repaints, and telling the
// views about each of them took longer than the rows themselves. AppendRow, SetCell, Cell and
// RowCount see every row at once; rowCount() and index(), which the views use, see the rows
// shown so far.
//
// A cell holds its whole text, but shows at most kShownCellLength characters on one line: a
// torrent's name may be megabytes of line breaks, and laying that out costs seconds per row.
// Its tooltip shows the text up to kToolTipLength characters, then the row's problem, if any; a
// link's tooltip shows first what the row is (RowNotes: a copy, private, its problem), then the
// link.

#include <QAbstractTableModel>
#include <QList>
#include <functional>
#include <string_view>
#include <vector>

#include "app/rows/row_table.h"

class ListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListModel)

public:
    enum class CellKind {
        Text,  // a name or the tool's text: UTF-8, or else GB18030
        Path,  // a file-system path: read folder by folder
        Link,  // the row's link (ASCII): the column the list's counts and duplicates go by
    };
    struct Column {
        QString title;
        CellKind kind = CellKind::Text;
    };
    // `parent` owns the model.
    ListModel(const QList<Column>& columns, QObject* parent);

    // Adds a row with empty cells after the last one; returns its index, or -1 when no row can
    // be added.
    int AppendRow();
    // Tells the views about this one cell only; nothing happens for a cell that does not exist.
    void SetCell(int row, int column, const QString& text);
    // The same with the cell's bytes: a path's as the file system has them, a name's as the
    // torrent has them.
    void SetCellBytes(int row, int column, std::string_view bytes);
    // Empty for a cell that does not exist.
    QString Cell(int row, int column) const;
    // What the cells of a row do not show (its problem is shown in every tooltip of the row).
    // Nothing happens for a row that does not exist.
    void SetRowDetails(int row, const LinkDetails& details);
    // Empty for a row that does not exist or has none.
    QString FullLink(int row) const;
    QString Problem(int row) const;
    int RowCount() const { return table_.RowCount(); }
    // Every row, shown or not, for what the window makes of them (counts, copies, exports).
    const RowTable& Rows() const { return table_; }
    // Keeps its texts with `other`'s (only while empty): the two lists show the same paths.
    void ShareTextsWith(const ListModel& other) { table_.ShareTextsWith(other.table_); }
    void DeleteAllRows();
    // Tells the views about the rows added since they last heard of new rows.
    void ShowNewRows();
    // While held, added rows reach the views only at ShowNewRows, not at the next round of
    // events: a batch shows them on its own clock. Letting go shows those that wait.
    void HoldNewRows(bool held);

    // A filter: the views see only the rows in `kept` (every row so far, in row order) and,
    // of the rows added later, those that `keepsNewRow` keeps. Row numbers everywhere but in
    // the Qt model's own functions stay those of the whole list. A filter that keeps every row
    // keeps no row numbers until a row it does not keep comes.
    void Filter(std::vector<int> kept, std::function<bool(int row)> keepsNewRow);
    // The views see every row again.
    void ShowAll();
    // The rows the views see while a filter is on, in row order; null without a filter and
    // while the filter has kept every row (the views see the whole list).
    const std::vector<int>* FilteredRows() const { return filtered_ && !keptAll_ ? &kept_ : nullptr; }
    // The list's row of a row the views see.
    int RowOfShown(int shownRow) const;
    // The row the views see for a row of the list; -1 when they do not see it.
    int ShownRowOf(int row) const;

    // The view asks for every shown row at each layout: a direct check, no calls back.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The cell's text on one line, its tooltip, and for a failed row (LinkDetails::failed) of a
    // list with links the colour kFailedRowText, so that a link that names no torrent does not
    // look like a good one.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static constexpr qsizetype kShownCellLength = 1024;
    static constexpr qsizetype kToolTipLength = 4096;

signals:
    // What the shown rows hold has changed: new rows reached the views, a shown row's link or
    // details changed, or the list was emptied.
    void RowsChanged();

private:
    // The cell's text, decoded; at most about `length` characters of it when `length` >= 0.
    QString Text(int row, int column, qsizetype length) const;
    QVariant ToolTip(int row, int column) const;

    const QList<Column> columns_;
    RowTable table_;
    int shownRows_ = 0;  // the rows the views know of (seen or filtered out)
    bool filtered_ = false;
    bool keptAll_ = false;   // with a filter: it has kept every row so far, and kept_ is empty
    std::vector<int> kept_;  // with a filter that has not kept every row: the rows the views see
    std::function<bool(int)> keepsNewRow_;
    bool showNewRowsPosted_ = false;  // a ShowNewRows waits in the event queue
    bool newRowsHeld_ = false;
};
