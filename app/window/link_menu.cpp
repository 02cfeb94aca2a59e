// The lower list's popup menu and its commands: copying one, several, all or the valid links,
// the export, the QR code and the desktop's program; the summary line under the list.
#include "app/lists/list_view.h"
#include "app/rows/row_filter.h"
#include "app/rows/row_texts.h"
#include "app/toolkit/clipboard.h"
#include "app/toolkit/desktop_open.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/popup_menu.h"
#include "app/toolkit/text_label.h"
#include "app/window/export_command.h"
#include "app/window/find_bar.h"
#include "app/window/main_window.h"
#include "app/window/qr_window.h"

#include <QAction>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {

QString CopiedMessage()
{
    return QStringLiteral("链接复制成功！右键点击粘贴到需要的位置\r\n");
}

QString CountMessage(qsizetype count)
{
    return CopiedMessage() + QStringLiteral("本次共复制链接 ") + QString::number(count) + QStringLiteral("  条");
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Runs `command` on the rows the commands on "all" rows act on: every row of `list`, or while a
// filter is on a table of the rows shown alone.
template <class Command>
void OnRowsShown(const ListView& list, Command command)
{
    if (const std::vector<int>* shown = list.FilteredRows())
        command(TableOfRows(list.Rows(), *shown));
    else
        command(list.Rows());
}

}  // namespace

void MainWindow::OnLinkListRightClick(int row)
{
    if (PrepareLinkMenu(row))
        m_linkMenu->ShowPopupMenu();
}

void MainWindow::OnLinkListMenuKey(int row, QPoint at)
{
    if (PrepareLinkMenu(row))
        m_linkMenu->ShowPopupMenu(at);
}

bool MainWindow::PrepareLinkMenu(int row)
{
    if (m_linkList->SelectedRow() == -1)
        return false;
    m_menuRow = RowToActOn(row);
    const bool loaded = RowLoaded(m_menuRow);
    m_qrCodeItem->setEnabled(loaded);
    m_openItem->setEnabled(loaded);
    return true;
}

int MainWindow::RowToActOn(int pointerRow) const
{
    if (pointerRow >= 0 && pointerRow < m_linkList->RowCount())
        return pointerRow;
    const std::vector<int> selected = m_linkList->SelectedRows();
    return selected.size() == 1 ? selected.front() : -1;
}

bool MainWindow::RowLoaded(int row) const
{
    return row >= 0 && row < m_linkList->RowCount() && !m_linkList->Rows().Details(row).failed;
}

void MainWindow::CopyCurrentLink()
{
    CopyCurrent(LinkKind::Shown);
}

void MainWindow::CopyAllLinks()
{
    CopyAll(LinkKind::Shown);
}

void MainWindow::CopyCurrentFullLink()
{
    CopyCurrent(LinkKind::Full);
}

void MainWindow::CopyAllFullLinks()
{
    CopyAll(LinkKind::Full);
}

QString MainWindow::LinkOf(int row, LinkKind kind) const
{
    return kind == LinkKind::Shown ? m_linkList->GetCell(row, 2) : m_linkList->FullLink(row);
}

QString MainWindow::LinksOf(const std::vector<int>& rows, LinkKind kind) const
{
    QString links;
    for (int row : rows)
        links += LinkOf(row, kind) + QStringLiteral("\r\n");
    return links;
}

void MainWindow::CopyCurrent(LinkKind kind)
{
    const std::vector<int> rows = m_linkList->SelectedRows();
    if (rows.empty())
        return;
    if (rows.size() == 1) {
        const int row = rows.front();
        if (!SetClipboardText(LinkOf(row, kind)))
            return;
        MessageBox::Show(CopiedMessage() + LinkOf(row, kind));
        return;
    }
    if (!SetClipboardText(LinksOf(rows, kind)))
        return;
    MessageBox::Show(CountMessage(qsizetype(rows.size())));
}

void MainWindow::CopyAll(LinkKind kind)
{
    if (m_linkList->SelectedRow() == -1)
        return;
    std::vector<int> rows;
    if (const std::vector<int>* shown = m_linkList->FilteredRows()) {
        rows = *shown;
    } else {
        rows.resize(size_t(m_linkList->RowCount()));
        for (size_t row = 0; row < rows.size(); ++row)
            rows[row] = int(row);
    }
    if (!SetClipboardText(LinksOf(rows, kind)))
        return;
    MessageBox::Show(CountMessage(qsizetype(rows.size())));
}

void MainWindow::CopySelectedLinks()
{
    const std::vector<int> rows = m_linkList->SelectedRows();
    if (rows.empty())
        return;
    (void)SetClipboardText(rows.size() == 1 ? LinkOf(rows.front(), LinkKind::Shown) : LinksOf(rows, LinkKind::Shown));
}

void MainWindow::CopyValidLinks()
{
    if (m_linkList->SelectedRow() == -1)
        return;
    ValidLinks valid;
    OnRowsShown(*m_linkList, [&valid](const RowTable& rows) { valid = CollectValidLinks(rows, "\r\n"); });
    if (!SetClipboardText(FromUtf8(valid.text)))
        return;
    MessageBox::Show(CountMessage(valid.count) + QStringLiteral("（跳过失败 ") + QString::number(valid.failed) +
                     QStringLiteral(" 条、重复 ") + QString::number(valid.duplicates) + QStringLiteral(" 条）"));
}

void MainWindow::ExportList()
{
    OnRowsShown(*m_linkList, [this](const RowTable& rows) { ::ExportList(this, rows); });
}

void MainWindow::OpenFindBar()
{
    m_findBar->Open();
}

void MainWindow::ShowQrCode(int row)
{
    if (!RowLoaded(row))
        return;
    auto* shown = new QrWindow(m_linkList->GetCell(row, 2), this);  // deleted when closed
    shown->show();
}

void MainWindow::OpenWithDefaultProgram(int row)
{
    if (!RowLoaded(row))
        return;
    // The full link, as 复制当前完整链接 makes it: a client needs its trackers, name and size to
    // start before it has the metadata (a private torrent can start from nothing else). Its
    // bytes are percent-encoded already, and are handed on as they are.
    const QUrl fullLink = QUrl::fromEncoded(LinkOf(row, LinkKind::Full).toUtf8(), QUrl::StrictMode);
    if (!OpenWithDesktopHandler(fullLink))
        MessageBox::Show(QStringLiteral(
            "没有找到能打开磁力链接的程序。\r\n请先安装一个 BT 下载工具，并把它设为磁力链接的默认程序。"));
}

void MainWindow::UpdateSummary()
{
    const auto unreadable = int(m_unreadableFolders.size());
    m_summaryLabel->setText(FromUtf8(SummaryText(m_linkList->Rows().Count(), unreadable)));
    // The first folders, one a line: enough to find them, however many there are.
    constexpr int kFoldersListed = 40;
    QString folders;
    for (int i = 0; i < std::min(unreadable, kFoldersListed); ++i)
        folders += (i > 0 ? QStringLiteral("\n") : QString()) + m_unreadableFolders[i];
    if (unreadable > kFoldersListed)
        folders += QStringLiteral("\n…");
    m_summaryLabel->setToolTip(unreadable > 0 ? QStringLiteral("无法读取的文件夹：\n") + folders : QString());
}

void MainWindow::AddUnreadableFolder(const QString& folder)
{
    m_unreadableFolders.append(folder);
    UpdateSummary();
}

void MainWindow::ClearUnreadableFolders()
{
    if (m_unreadableFolders.isEmpty())
        return;
    m_unreadableFolders.clear();
    UpdateSummary();
}
