#include "app/window/main_window.h"

#include "app/rows/row_texts.h"
#include "app/toolkit/caption_button.h"
#include "app/toolkit/clipboard.h"
#include "app/toolkit/colour.h"
#include "app/toolkit/desktop_open.h"
#include "app/toolkit/draw_panel.h"
#include "app/toolkit/list_view.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/open_file_dialog.h"
#include "app/toolkit/popup_menu.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/toolkit/window_move.h"
#include "app/window/export_command.h"
#include "app/window/qr_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kWindowBack = 0x00E0CDA0;
constexpr uint32_t kCaptionBlue = 0x00CC9730;  // caption, buttons, close-box interior
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kBlack = 0x00000000;

constexpr int kWidth = 688;  // the size the window opens at, and its smallest
constexpr int kHeight = 403;
constexpr int kGrip = 5;     // how near an edge a press resizes the window
constexpr int kCorner = 16;  // how near a corner it resizes both ways
constexpr int kCaptionHeight = 50;

// The local paths of a drop, as file-system bytes; empty unless every item is a local file.
QList<QByteArray> LocalPaths(const QMimeData* data)
{
    QList<QByteArray> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.push_back(BytesFromLocalUrl(url));
    }
    return paths;
}

QString Title()
{
    return QStringLiteral("青岚BT转磁力链接工具");
}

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

void SetSixColours(CaptionButton* button)
{
    button->SetRestBackColor(ColorFromBgr(kCaptionBlue));
    button->SetHoverBackColor(ColorFromBgr(kCaptionBlue));
    button->SetFocusBackColor(ColorFromBgr(kCaptionBlue));
    button->SetFocusTextColor(ColorFromBgr(kGreen));
    button->SetHoverTextColor(ColorFromBgr(kGreen));
    button->SetRestTextColor(ColorFromBgr(kWhite));
}

template <class Control>
Control* Named(Control* control, const QString& name, QRect place)
{
    control->setObjectName(name);
    control->setGeometry(place);
    return control;
}

}  // namespace

MainWindow::MainWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(Title());
    setWindowIcon(QIcon(QStringLiteral(":/btmagnet/btmagnet.png")));
    resize(kWidth, kHeight);
    setMouseTracking(true);  // the pointer's shape over the edges that resize
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }

    m_caption = Named(new DrawPanel(this), QStringLiteral("画板1"), QRect(1, 0, 680, 50));
    m_caption->SetBackColor(ColorFromBgr(kGreen));
    m_singleButton = Named(new CaptionButton(QStringLiteral("单个BT转换"), m_caption), QStringLiteral("超级按钮1"),
                           QRect(81, 24, 72, 24));
    m_batchButton = Named(new CaptionButton(QStringLiteral("批量转换"), m_caption), QStringLiteral("超级按钮2"),
                          QRect(177, 24, 72, 24));
    // There is no chat group; the label invites users to say what goes wrong or could be better.
    m_invitation = Named(new TextLabel(QStringLiteral("遇到问题或有新的想法？\n"
                                                      "欢迎反馈，帮我们改进这个工具。"),
                                       TextLabel::Lines::Several, m_caption),
                         QStringLiteral("透明标签4"), QRect(367, 17, 208, 32));
    m_folderLabel = Named(new TextLabel(QString(), TextLabel::Lines::One, this), QStringLiteral("透明标签2"),
                          QRect(5, 51, 664, 20));
    m_fileLabel = Named(new TextLabel(QString(), TextLabel::Lines::One, this), QStringLiteral("透明标签3"),
                        QRect(5, 71, 664, 20));
    m_fileList = Named(new ListView({{QStringLiteral("本地BT文件位置"), 650, ListModel::CellKind::Path}},
                                    ListView::Selection::Cell, this),
                       QStringLiteral("超级列表框1"), QRect(5, 89, 672, 132));
    m_linkHeading = Named(new TextLabel(QStringLiteral("↓↓↓转换后的磁力链接地址↓↓↓"), TextLabel::Lines::One, this),
                          QStringLiteral("透明标签1"), QRect(203, 220, 192, 24));
    m_linkList = Named(new ListView({{QStringLiteral("种子位置"), 100, ListModel::CellKind::Path},
                                     {QStringLiteral("名称"), 100, ListModel::CellKind::Text},
                                     {QStringLiteral("磁力链接地址"), 570, ListModel::CellKind::Link}},
                                    ListView::Selection::Rows, this),
                       QStringLiteral("超级列表框2"), QRect(5, 244, 672, 132));
    m_linkList->SetStretchColumn(2);
    m_summaryLabel = Named(new TextLabel(QString(), TextLabel::Lines::One, this), QStringLiteral("透明标签5"),
                           QRect(5, 377, 672, 21));
    m_openFileDialog = new OpenFileDialog(this);
    m_openFileDialog->setObjectName(QStringLiteral("通用对话框1"));

    m_linkMenu = new PopupMenu(QStringLiteral("当前链接"), this);
    m_linkMenu->AddItem(QStringLiteral("复制当前链接"), [this] { CopyCurrentLink(); });
    m_linkMenu->AddItem(QStringLiteral("复制全部链接"), [this] { CopyAllLinks(); });
    m_linkMenu->AddSeparator();
    m_linkMenu->AddItem(QStringLiteral("复制当前完整链接"), [this] { CopyCurrentFullLink(); });
    m_linkMenu->AddItem(QStringLiteral("复制全部完整链接"), [this] { CopyAllFullLinks(); });
    m_linkMenu->AddSeparator();
    m_linkMenu->AddItem(QStringLiteral("复制有效链接（去重）"), [this] { CopyValidLinks(); });
    m_linkMenu->AddItem(QStringLiteral("导出列表…"), [this] { ExportList(); });
    m_qrCodeItem = m_linkMenu->AddItem(QStringLiteral("显示二维码"), [this] { ShowQrCode(m_menuRow); });
    m_openItem = m_linkMenu->AddItem(QStringLiteral("用默认程序打开"), [this] { OpenWithDefaultProgram(m_menuRow); });

    connect(m_caption, &DrawPanel::Paint, this, &MainWindow::PaintCaption);
    connect(m_caption, &DrawPanel::MouseMove, this, &MainWindow::OnCaptionMouseMove);
    connect(m_caption, &DrawPanel::LeftDown, this, &MainWindow::OnCaptionLeftDown);
    connect(m_caption, &DrawPanel::LeftDoubleClick, this, &MainWindow::OnCaptionDoubleClick);
    connect(m_linkList, &ListView::RightClicked, this, &MainWindow::OnLinkListRightClick);
    connect(m_linkList, &ListView::CopyRequested, this, &MainWindow::CopySelectedLinks);
    connect(m_linkList, &ListView::RowsChanged, this, &MainWindow::UpdateSummary);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, [this] {
        if (m_batchRunning)
            emit StopRequested();
        else
            close();
    });
    setAcceptDrops(true);

    setMinimumSize(kWidth, kHeight);
    OnWindowCreated();
}

MainWindow::~MainWindow() = default;

void MainWindow::OnWindowCreated()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorFromBgr(kWindowBack));
    setPalette(colours);
    setAutoFillBackground(true);
    m_caption->resize(width(), m_caption->height());
    m_caption->resize(m_caption->width(), 50);
    m_caption->move(0, m_caption->y());
    m_caption->SetBackColor(ColorFromBgr(kCaptionBlue));
    SetSixColours(m_singleButton);
    SetSixColours(m_batchButton);
}

void MainWindow::SetBatchRunning(bool running)
{
    m_batchRunning = running;
    m_batchButton->setText(running ? QStringLiteral("停止") : QStringLiteral("批量转换"));
    m_singleButton->setEnabled(!running);
}

bool MainWindow::InCloseBox(int x, int y, int w)
{
    return double(x) - double(w - 35) > 1e-7 && double(x) - double(w - 5) < -1e-7 && y > 0 && y < 35;
}

void MainWindow::PaintCaption(int, int, int, int)
{
    const int w = m_caption->width();
    m_caption->SetBrushStyle(Qt::SolidPattern);
    m_caption->SetBrushColor(ColorFromBgr(kCaptionBlue));
    m_caption->SetPenColor(ColorFromBgr(kWhite));
    m_caption->SetTextColor(ColorFromBgr(kBlack));
    m_caption->WriteText(10, 5, Title());
    m_caption->DrawRect(w - 35, 5, w - 5, 35);
    m_caption->SetTextColor(ColorFromBgr(kWhite));
    m_caption->WriteText(w - 29, 10, QStringLiteral("EST"));
}

void MainWindow::OnCaptionMouseMove(int x, int y, int)
{
    const int w = m_caption->width();
    const int h = m_caption->height();
    if (x <= w - 88 || y >= 38)
        return;  // outside the hover area nothing changes: a lit box stays lit
    if (InCloseBox(x, y, w)) {
        // The brush is still the caption blue the last PaintCaption set.
        m_caption->SetPenColor(ColorFromBgr(kRed));
        m_caption->SetTextColor(ColorFromBgr(kRed));
        m_caption->DrawRect(w - 35, 5, w - 5, 35);
        m_caption->WriteText(w - 29, 10, QStringLiteral("EST"));
    } else {
        PaintCaption(w - 40, 0, w, h);  // directly: nothing is erased first
    }
}

void MainWindow::OnCaptionLeftDown(int x, int y, int)
{
    MoveWindowWithPointer(this, m_caption->mapToGlobal(QPoint(x, y)));
    // The place of the press decides, not that of the release.
    const int w = m_caption->width();
    if (x > w - 43 && y < 38 && InCloseBox(x, y, w))
        emit EndRequested();
}

void MainWindow::OnCaptionDoubleClick(int, int, int)
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::OnLinkListRightClick(int row)
{
    if (m_linkList->SelectedRow() == -1)
        return;
    m_menuRow = RowToActOn(row);
    const bool loaded = RowLoaded(m_menuRow);
    m_qrCodeItem->setEnabled(loaded);
    m_openItem->setEnabled(loaded);
    m_linkMenu->ShowPopupMenu();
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
    std::vector<int> rows(size_t(m_linkList->RowCount()));
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = int(row);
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
    const ValidLinks valid = CollectValidLinks(m_linkList->Rows(), "\r\n");
    if (!SetClipboardText(FromUtf8(valid.text)))
        return;
    MessageBox::Show(CountMessage(valid.count) + QStringLiteral("（跳过失败 ") + QString::number(valid.failed) +
                     QStringLiteral(" 条、重复 ") + QString::number(valid.duplicates) + QStringLiteral(" 条）"));
}

void MainWindow::ExportList()
{
    ::ExportList(this, m_linkList->Rows());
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
    if (!OpenWithDesktopHandler(QUrl(m_linkList->GetCell(row, 2))))
        MessageBox::Show(QStringLiteral(
            "没有找到能打开磁力链接的程序。\r\n请先安装一个 BT 下载工具，并把它设为磁力链接的默认程序。"));
}

void MainWindow::UpdateSummary()
{
    m_summaryLabel->setText(FromUtf8(SummaryText(m_linkList->Rows().Count())));
}

void MainWindow::LayOut()
{
    // Never below the smallest size: a window system without a window manager resizes the
    // window as any client asks.
    const int w = std::max(width(), kWidth);
    const int h = std::max(height(), kHeight);
    m_caption->resize(w, kCaptionHeight);
    m_folderLabel->resize(w - 24, m_folderLabel->height());
    m_fileLabel->resize(w - 24, m_fileLabel->height());
    m_fileList->resize(w - 16, m_fileList->height());
    m_linkList->resize(w - 16, h - 271);
    m_summaryLabel->setGeometry(5, h - 26, w - 16, 21);
}

void MainWindow::resizeEvent(QResizeEvent*)
{
    LayOut();
    if (width() < kWidth || height() < kHeight)
        QMetaObject::invokeMethod(
            this, [this] { resize(size().expandedTo(minimumSize())); }, Qt::QueuedConnection);
}

Qt::Edges MainWindow::EdgesAt(int x, int y) const
{
    if (isMaximized() || y < kCaptionHeight || x < 0 || y < 0 || x >= width() || y >= height())
        return {};
    Qt::Edges edges;
    const bool bottom = y >= height() - kGrip;
    if (x < kGrip || (bottom && x < kCorner))
        edges |= Qt::LeftEdge;
    if (x >= width() - kGrip || (bottom && x >= width() - kCorner))
        edges |= Qt::RightEdge;
    if (bottom || (y >= height() - kCorner && (x < kGrip || x >= width() - kGrip)))
        edges |= Qt::BottomEdge;
    return edges;
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::Edges edges = EdgesAt(event->position().toPoint().x(), event->position().toPoint().y());
    if (edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == Qt::BottomEdge)
        setCursor(Qt::SizeVerCursor);
    else if (edges != Qt::Edges())
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const Qt::Edges edges = EdgesAt(at.x(), at.y());
    if (event->button() != Qt::LeftButton || edges == Qt::Edges()) {
        QWidget::mousePressEvent(event);
        return;
    }
    ResizeWindowWithPointer(this, edges, event->globalPosition().toPoint(), minimumSize());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit EndRequested();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QByteArray> paths = LocalPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit PathsDropped(paths);
}
