/*
 * Stores each cell's full text in one row-major vector, indexed as row times column count plus
 * column, and serves it to Qt views through the table-model overrides. AppendRow grows the vector
 * at once but only posts a queued ShowNewRows, so the views learn of new rows in one insertion per
 * round of events. index, rowCount and data stay within shownRows_, while SetCell, Cell and
 * HasCell reach every appended row. Display texts and tooltips are built on request from the
 * stored text by the helpers in the unnamed namespace, which cap the length, flatten line breaks
 * and escape markup.
 */
#include "app/toolkit/list_model.h"

#include <QStringBuilder>
#include <algorithm>
#include <limits>

namespace {

// Text laid out on one line: line breaks and other control characters become spaces.
bool BreaksTheLine(QChar c)
{
    // Other_Control takes in CR, LF and tab as well as the other C0 and C1 control characters.
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The first `length` characters of `text`, and "…" for the rest; a character of two UTF-16
// units is never cut in half.
QString Capped(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    // Dropping a high surrogate keeps its pair whole: with length 1024 and a pair at units 1023
    // and 1024, the first 1023 units are kept, then the ellipsis.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length) % QChar(0x2026);
}

QString OnOneLine(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (BreaksTheLine(text.at(i)))
            text[i] = QLatin1Char(' ');
    }
    return text;
}

// Rich text that shows `text` as it is, in lines of at most kToolTipLineLength characters: a
// link has no spaces at which a tooltip could wrap it, and a name may look like markup.
constexpr qsizetype kToolTipLineLength = 100;

QString ToolTipLines(const QString& text)
{
    QString html;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype length = std::min(kToolTipLineLength, text.size() - start);
        // The check is skipped on the last chunk, where nothing follows that could be split off.
        // For 250 characters the chunks are 100, 100 and 50, joined by two <br>.
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate())
            --length;
        if (!html.isEmpty())
            html += QLatin1String("<br>");
        html += text.mid(start, length).toHtmlEscaped();
        start += length;
    }
    return html;
}

}  // namespace

ListModel::ListModel(const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), titles_(titles), columnCount_(int(titles.size()))
{
}

int ListModel::AppendRow()
{
    const int row = rowCount_;
    if (row == std::numeric_limits<int>::max())
        return -1;
    // Each new cell is a default, empty QString.
    cells_.resize(cells_.size() + size_t(columnCount_));
    ++rowCount_;
    // One queued call serves every row appended before the event loop runs; the flag is cleared
    // inside it before ShowNewRows, so rows appended later post a new call.
    if (!showNewRowsPosted_) {
        showNewRowsPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                showNewRowsPosted_ = false;
                ShowNewRows();
            },
            Qt::QueuedConnection);
    }
    return row;
}

void ListModel::SetCell(int row, int column, const QString& text)
{
    if (!HasCell(row, column))
        return;
    // The product is taken in size_t, so a large row index times the column count cannot overflow
    // int.
    cells_[size_t(row) * size_t(columnCount_) + size_t(column)] = text;
    if (row >= shownRows_)
        return;                                          // the views read the cell when they hear of its row
    static const QList<int> kTextOnly{Qt::DisplayRole};  // shared, not built for every cell
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, kTextOnly);
}

QString ListModel::Cell(int row, int column) const
{
    if (!HasCell(row, column))
        return QString();
    return cells_[size_t(row) * size_t(columnCount_) + size_t(column)];
}

void ListModel::SetRowDetails(int row, const QString& fullLink, const QString& problem)
{
    if (!HasCell(row, 0))
        return;
    // details_ grows only as far as the highest row given details, so FullLink and Problem check
    // its size rather than the row count.
    if (details_.size() <= size_t(row))
        details_.resize(size_t(row) + 1);
    details_[size_t(row)] = {fullLink, problem};
    // Only tooltips use the problem and no role shows the full link, so only a shown row with a
    // problem has its tooltips refreshed, across all of its columns.
    if (row < shownRows_ && !problem.isEmpty()) {
        static const QList<int> kToolTipOnly{Qt::ToolTipRole};
        emit dataChanged(index(row, 0), index(row, columnCount_ - 1), kToolTipOnly);
    }
}

QString ListModel::FullLink(int row) const
{
    return row >= 0 && size_t(row) < details_.size() ? details_[size_t(row)].fullLink : QString();
}

QString ListModel::Problem(int row) const
{
    return row >= 0 && size_t(row) < details_.size() ? details_[size_t(row)].problem : QString();
}

void ListModel::DeleteAllRows()
{
    // The reset leaves showNewRowsPosted_ alone: a ShowNewRows still queued then finds no new
    // rows, or shows the rows appended after the reset.
    beginResetModel();
    cells_.clear();
    details_.clear();
    rowCount_ = 0;
    shownRows_ = 0;
    endResetModel();
}

void ListModel::ShowNewRows()
{
    if (shownRows_ == rowCount_)
        return;
    // With 5 rows shown and 12 appended, rows 5 to 11 are announced as one insertion.
    beginInsertRows(QModelIndex(), shownRows_, rowCount_ - 1);
    shownRows_ = rowCount_;
    endInsertRows();
}

QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Rows past shownRows_ get no index, so a view never asks for a row it has not been told of.
    if (parent.isValid() || row < 0 || row >= shownRows_ || column < 0 || column >= columnCount_)
        return QModelIndex();
    return createIndex(row, column);
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownRows_;  // the rows have no rows below them
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::ToolTipRole)
        return ToolTip(index.row(), index.column());
    if (role != Qt::DisplayRole)
        return QVariant();
    // No bounds check here: a valid index comes from index(), which keeps row and column in range.
    const QString& text = cells_[size_t(index.row()) * size_t(columnCount_) + size_t(index.column())];
    if (text.size() <= kShownCellLength && std::none_of(text.cbegin(), text.cend(), BreaksTheLine))
        return text;  // the common case shares the cell's text, no copy
    // Capping first means at most 1024 units, plus the ellipsis, are scanned and replaced.
    return OnOneLine(Capped(text, kShownCellLength));
}

QVariant ListModel::ToolTip(int row, int column) const
{
    const QString text = OnOneLine(Capped(Cell(row, column), kToolTipLength));
    const QString problem = Problem(row);
    if (text.isEmpty() && problem.isEmpty())
        return QVariant();
    // white-space:pre stops the tooltip from wrapping inside a chunk, so ToolTipLines alone
    // decides the breaks; the problem follows on a line of its own, escaped as well.
    QString html = QLatin1String("<p style=\"white-space:pre\">") % ToolTipLines(text);
    if (!problem.isEmpty())
        html += (text.isEmpty() ? QString() : QLatin1String("<br>")) % problem.toHtmlEscaped();
    return QString(html % QLatin1String("</p>"));
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount_)
        return QVariant();
    return titles_.at(section);
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool ListModel::HasCell(int row, int column) const
{
    // Checks against every appended row, not only the shown ones, so cells can be filled before
    // the views hear of their row.
    return row >= 0 && row < rowCount_ && column >= 0 && column < columnCount_;
}
