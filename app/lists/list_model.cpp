#include "app/lists/list_model.h"

#include <QStringBuilder>
#include <algorithm>
#include <numeric>

#include "app/rows/row_texts.h"
#include "app/toolkit/colour.h"
#include "app/toolkit/text_codec.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

// Text laid out on one line: line breaks and other control characters become spaces.
bool BreaksTheLine(QChar c)
{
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
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length) % QChar(0x2026);
}

QString OnOneLine(QString text)
{
    for (QChar& c : text) {
        if (BreaksTheLine(c))
            c = QLatin1Char(' ');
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
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate())
            --length;
        if (!html.isEmpty())
            html += QLatin1String("<br>");
        html += text.mid(start, length).toHtmlEscaped();
        start += length;
    }
    return html;
}

// The first `length` bytes of UTF-8 text, or fewer so that no character is cut.
std::string_view Utf8Prefix(std::string_view text, size_t length)
{
    if (text.size() <= length)
        return text;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

int ColumnOf(const QList<ListModel::Column>& columns, ListModel::CellKind kind)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].kind == kind)
            return int(i);
    return RowTable::kNoColumn;
}

}  // namespace

ListModel::ListModel(const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns),
      table_(int(columns.size()), ColumnOf(columns, CellKind::Link), ColumnOf(columns, CellKind::Path))
{
}

int ListModel::AppendRow()
{
    const int row = table_.AppendRow();
    if (row < 0)
        return row;
    if (!showNewRowsPosted_ && !newRowsHeld_) {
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
    const QByteArray utf8 = text.toUtf8();
    SetCellBytes(row, column, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void ListModel::SetCellBytes(int row, int column, std::string_view bytes)
{
    if (!table_.HasCell(row, column))
        return;
    // Valid UTF-8 (the usual text) is kept without a copy; other bytes are read by the library's
    // rule.
    if (columns_[column].kind == CellKind::Path || IsValidUtf8(bytes))
        table_.SetCell(row, column, bytes);
    else
        table_.SetCell(row, column, TextAsUtf8(bytes));
    if (row >= shownRows_)
        return;                                          // the views read the cell when they hear of its row
    static const QList<int> kTextOnly{Qt::DisplayRole};  // shared, not built for every cell
    if (const int shown = ShownRowOf(row); shown >= 0) {
        const QModelIndex cell = index(shown, column);
        emit dataChanged(cell, cell, kTextOnly);
    }
    if (columns_[column].kind == CellKind::Link)
        emit RowsChanged();
}

QString ListModel::Text(int row, int column, qsizetype length) const
{
    const std::string_view bytes = table_.Cell(row, column);
    if (columns_[column].kind == CellKind::Path)
        return PathFromBytes(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (length < 0)
        return FromUtf8(bytes);
    // Enough bytes for more than `length` characters, so that a longer text is seen as longer.
    return FromUtf8(Utf8Prefix(bytes, size_t(length + 2) * 4));
}

QString ListModel::Cell(int row, int column) const
{
    if (!table_.HasCell(row, column))
        return QString();
    return Text(row, column, -1);
}

void ListModel::SetRowDetails(int row, const LinkDetails& details)
{
    if (!table_.HasCell(row, 0))
        return;
    const bool saysWhy = !details.problem.empty() || !table_.Details(row).problem.empty();
    table_.SetDetails(row, details);
    if (row >= shownRows_)
        return;
    if (const int shown = ShownRowOf(row); saysWhy && shown >= 0) {
        static const QList<int> kToolTipOnly{Qt::ToolTipRole};
        emit dataChanged(index(shown, 0), index(shown, int(columns_.size()) - 1), kToolTipOnly);
    }
    emit RowsChanged();
}

QString ListModel::FullLink(int row) const
{
    return FromUtf8(table_.Details(row).fullLink);
}

QString ListModel::Problem(int row) const
{
    return FromUtf8(table_.Details(row).problem);
}

void ListModel::DeleteAllRows()
{
    beginResetModel();
    table_.Clear();
    shownRows_ = 0;
    kept_.clear();
    kept_.shrink_to_fit();
    endResetModel();
    emit RowsChanged();
}

void ListModel::HoldNewRows(bool held)
{
    newRowsHeld_ = held;
    if (!held)
        ShowNewRows();
}

void ListModel::ShowNewRows()
{
    if (shownRows_ == table_.RowCount())
        return;
    if (!filtered_) {
        beginInsertRows(QModelIndex(), shownRows_, table_.RowCount() - 1);
        shownRows_ = table_.RowCount();
        endInsertRows();
        emit RowsChanged();
        return;
    }
    std::vector<int> kept;
    for (int row = shownRows_; row < table_.RowCount(); ++row)
        if (keepsNewRow_(row))
            kept.push_back(row);
    if (keptAll_ && kept.size() != size_t(table_.RowCount() - shownRows_)) {
        // The first row this filter does not keep: the rows so far become its row numbers.
        keptAll_ = false;
        kept_.resize(size_t(shownRows_));
        std::iota(kept_.begin(), kept_.end(), 0);
    }
    if (!kept.empty()) {
        const int shownBefore = rowCount();
        beginInsertRows(QModelIndex(), shownBefore, shownBefore + int(kept.size()) - 1);
        if (!keptAll_)
            kept_.insert(kept_.end(), kept.begin(), kept.end());
        shownRows_ = table_.RowCount();
        endInsertRows();
    }
    shownRows_ = table_.RowCount();
    emit RowsChanged();
}

void ListModel::Filter(std::vector<int> kept, std::function<bool(int row)> keepsNewRow)
{
    beginResetModel();
    filtered_ = true;
    // The rows so far were all looked at; a row that is not in `kept` does not return.
    shownRows_ = table_.RowCount();
    keptAll_ = kept.size() == size_t(shownRows_);  // rows in order, each once: every row
    kept_ = keptAll_ ? std::vector<int>() : std::move(kept);
    keepsNewRow_ = std::move(keepsNewRow);
    endResetModel();
    emit RowsChanged();
}

void ListModel::ShowAll()
{
    if (!filtered_)
        return;
    beginResetModel();
    filtered_ = false;
    keptAll_ = false;
    kept_.clear();
    kept_.shrink_to_fit();
    keepsNewRow_ = nullptr;
    endResetModel();
    emit RowsChanged();
}

int ListModel::RowOfShown(int shownRow) const
{
    if (!filtered_ || keptAll_)
        return shownRow;
    return shownRow >= 0 && size_t(shownRow) < kept_.size() ? kept_[size_t(shownRow)] : -1;
}

int ListModel::ShownRowOf(int row) const
{
    if (!filtered_ || keptAll_)
        return row < shownRows_ ? row : -1;
    const auto at = std::lower_bound(kept_.begin(), kept_.end(), row);
    return at != kept_.end() && *at == row ? int(at - kept_.begin()) : -1;
}

QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columns_.size())
        return QModelIndex();
    return createIndex(row, column);
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;  // the rows have no rows below them
    return filtered_ && !keptAll_ ? int(kept_.size()) : shownRows_;
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = RowOfShown(index.row());
    if (role == Qt::ToolTipRole)
        return ToolTip(row, index.column());
    if (role == Qt::ForegroundRole) {
        if (table_.LinkColumn() >= 0 && table_.Details(row).failed)
            return ColorFromBgr(kFailedRowText);
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const QString text = Text(row, index.column(), kShownCellLength);
    if (text.size() <= kShownCellLength && std::none_of(text.cbegin(), text.cend(), BreaksTheLine))
        return text;
    return OnOneLine(Capped(text, kShownCellLength));
}

QVariant ListModel::ToolTip(int row, int column) const
{
    const QString text = ToolTipLines(OnOneLine(Capped(Text(row, column, kToolTipLength), kToolTipLength)));
    // A link's tooltip says what the row is before the link; another cell's says its text first.
    const bool isLink = columns_[column].kind == CellKind::Link;
    const QString notes = (isLink ? FromUtf8(RowNotes(table_, row)) : Problem(row)).toHtmlEscaped();
    if (text.isEmpty() && notes.isEmpty())
        return QVariant();
    const QLatin1String lineBreak(text.isEmpty() || notes.isEmpty() ? "" : "<br>");
    return QString(QLatin1String("<p style=\"white-space:pre\">") % (isLink ? notes : text) % lineBreak %
                   (isLink ? text : notes) % QLatin1String("</p>"));
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return QVariant();
    return columns_.at(section).title;
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
