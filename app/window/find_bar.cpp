#include "app/window/find_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

#include "app/lists/list_view.h"
#include "app/rows/row_filter.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"

namespace {

// A cell's text as its list shows it (a path read folder by folder; a name, which the list
// keeps as UTF-8, and a link read as they are), case-folded, as UTF-8.
std::string FoldedCell(std::string_view bytes)
{
    return PathFromBytes(QByteArrayView(bytes.data(), qsizetype(bytes.size()))).toCaseFolded().toUtf8().toStdString();
}

}  // namespace

FindBar::FindBar(ListView* files, ListView* links, QWidget* parent)
    : QWidget(parent), m_files(files), m_links(links), m_text(new QLineEdit(this)),
      m_count(new TextLabel(QString(), TextLabel::Lines::One, this)), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("查找栏"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(new TextLabel(QStringLiteral("查找："), TextLabel::Lines::One, this));
    m_text->setClearButtonEnabled(false);
    m_text->setPlaceholderText(QStringLiteral("路径、名称或链接中的文字"));
    layout->addWidget(m_text, 1);
    m_count->setMinimumWidth(110);
    layout->addWidget(m_count);
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(QStringLiteral("关闭查找栏（Esc），显示全部行"));
    m_close->setAutoRaise(true);
    layout->addWidget(m_close);
    hide();

    connect(m_text, &QLineEdit::textChanged, this, &FindBar::ApplyLater);
    connect(m_close, &QToolButton::clicked, this, &FindBar::Close);
    connect(m_links, &ListView::RowsChanged, this, [this] {
        if (IsOpen())
            ShowCount();
    });
}

void FindBar::Open()
{
    const bool wasOpen = IsOpen();
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
    // Again once the events waiting are handled: a popup menu that just closed gives the focus
    // back to the list it opened on.
    QMetaObject::invokeMethod(
        m_text,
        [this] {
            if (IsOpen())
                m_text->setFocus(Qt::ShortcutFocusReason);
        },
        Qt::QueuedConnection);
    if (!wasOpen) {
        Apply();
        emit OpenChanged();
    }
}

void FindBar::Close()
{
    if (!IsOpen())
        return;
    hide();
    m_needle.clear();
    m_files->ShowAll();
    m_links->ShowAll();
    m_links->setFocus(Qt::OtherFocusReason);
    emit OpenChanged();
}

bool FindBar::HasKeyboard() const
{
    return IsOpen() && isAncestorOf(QWidget::focusWidget());
}

void FindBar::ApplyLater()
{
    if (m_applyPosted)
        return;
    m_applyPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_applyPosted = false;
            Apply();
        },
        Qt::QueuedConnection);
}

void FindBar::Apply()
{
    if (!IsOpen())
        return;
    const QString text = m_text->text();
    if (text.isEmpty()) {
        m_needle.clear();
        m_files->ShowAll();
        m_links->ShowAll();
        ShowCount();
        return;
    }
    std::string needle = text.toCaseFolded().toUtf8().toStdString();
    const auto search = std::make_shared<const TextSearch>(needle, &FoldedCell);
    // The rows a filter so far has not seen are seen by it first, so that its rows are all.
    m_files->ShowNewRows();
    m_links->ShowNewRows();
    const std::vector<int>* shown = m_links->FilteredRows();
    std::vector<int> kept;
    if (shown != nullptr && !m_needle.empty() && needle.find(m_needle) != std::string::npos &&
        shown->size() < size_t(m_links->RowCount()) / kFewRows) {
        // Typing on: only the few rows kept so far can hold the longer text.
        for (int row : *shown)
            if (RowMatches(m_links->Rows(), row, *search))
                kept.push_back(row);
    } else {
        kept = MatchingRows(m_links->Rows(), *search);
    }
    m_needle = std::move(needle);
    // Rows that come later are matched one by one, by the lower list's cells for both lists.
    const RowTable* links = &m_links->Rows();
    const auto keepsNewRow = [search, links](int row) { return RowMatches(*links, row, *search); };
    m_files->Filter(kept, keepsNewRow);
    m_links->Filter(std::move(kept), keepsNewRow);
    ShowCount();
}

void FindBar::ShowCount()
{
    // The rows the list shows, with or without row numbers of a filter kept.
    const int count = m_links->model()->rowCount();
    m_count->setText(QStringLiteral("匹配 ") + QString::number(count) + QStringLiteral(" 个"));
}
