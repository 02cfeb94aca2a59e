/*
 * Builds the frameless main window with every control at a fixed spot sized for 688 × 403, then
 * connects the caption panel's paint and pointer events, the lower list's signals, the Ctrl+F and
 * Esc shortcuts, and drag and drop. The caption draws itself: PaintCaption draws the title and
 * close box, and hovering redraws only the box. A press on the caption starts a window move, and a
 * press inside the close box emits EndRequested. A drop is accepted only when every dropped item
 * is a local file, and it is passed on as PathsDropped.
 */
#include "app/window/main_window.h"

#include "app/lists/list_view.h"
#include "app/toolkit/caption_button.h"
#include "app/toolkit/colour.h"
#include "app/toolkit/draw_panel.h"
#include "app/toolkit/open_file_dialog.h"
#include "app/toolkit/popup_menu.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/toolkit/window_move.h"
#include "app/window/find_bar.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QUrl>

namespace {

constexpr uint32_t kWindowBack = 0x00E0CDA0;
constexpr uint32_t kCaptionBlue = 0x00CC9730;  // caption, buttons, close-box interior
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kBlack = 0x00000000;

// The local paths of a drop, as file-system bytes; empty unless every item is a local file.
QList<QByteArray> LocalPaths(const QMimeData* data)
{
    QList<QByteArray> paths;
    // With no data or no URLs, the result is empty, and an empty result makes the window refuse
    // the drag.
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // A single item that is not a local file empties the whole result: a file dropped together
        // with a web link is refused outright instead of being taken in part.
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

// The rest, hover and focus backgrounds share one colour, so only the text colour changes when the
// pointer or the keyboard reaches a button.
void SetSixColours(CaptionButton* button)
{
    button->SetRestBackColor(ColorFromBgr(kCaptionBlue));
    button->SetHoverBackColor(ColorFromBgr(kCaptionBlue));
    button->SetFocusBackColor(ColorFromBgr(kCaptionBlue));
    button->SetFocusTextColor(ColorFromBgr(kGreen));
    button->SetHoverTextColor(ColorFromBgr(kGreen));
    button->SetRestTextColor(ColorFromBgr(kWhite));
}

// Names and places a control in the same expression that creates it, and returns the pointer with
// its own type so it can be stored at once.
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
        // Centres the window on the primary screen. On a 1920 × 1080 screen at the origin it moves
        // to ((1920 − 688) / 2, (1080 − 403) / 2) = (616, 338). With no primary screen the window
        // keeps its default position.
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }

    m_caption = Named(new DrawPanel(this), QStringLiteral("画板1"), QRect(1, 0, 680, 50));
    // This back colour and the panel's rectangle only hold until OnWindowCreated, at the end of
    // the constructor, sets a new colour and stretches the panel across the window.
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
    // A bigger window shows more of the paths and the links: the columns that are cut at the
    // starting size take the extra width.
    m_fileList->SetGrowingColumns({0});
    m_linkList->SetGrowingColumns({0, 2});
    m_linkList->ShareTextsWith(*m_fileList);  // each file's path kept once for both lists
    m_summaryLabel = Named(new TextLabel(QString(), TextLabel::Lines::One, this), QStringLiteral("透明标签5"),
                           QRect(5, 377, 672, 21));
    m_findBar = new FindBar(m_fileList, m_linkList, this);  // placed by LayOut while open
    m_openFileDialog = new OpenFileDialog(this);
    m_openFileDialog->setObjectName(QStringLiteral("通用对话框1"));

    // The menu is built before the connections below, so PrepareLinkMenu can use m_qrCodeItem and
    // m_openItem from the first right-click on.
    MakeLinkMenu();

    connect(m_caption, &DrawPanel::Paint, this, &MainWindow::PaintCaption);
    connect(m_caption, &DrawPanel::MouseMove, this, &MainWindow::OnCaptionMouseMove);
    connect(m_caption, &DrawPanel::LeftDown, this, &MainWindow::OnCaptionLeftDown);
    connect(m_caption, &DrawPanel::LeftDoubleClick, this, &MainWindow::OnCaptionDoubleClick);
    connect(m_linkList, &ListView::RightClicked, this, &MainWindow::OnLinkListRightClick);
    connect(m_linkList, &ListView::MenuKeyPressed, this, &MainWindow::OnLinkListMenuKey);
    connect(m_linkList, &ListView::CopyRequested, this, &MainWindow::CopySelectedLinks);
    connect(m_linkList, &ListView::RowsChanged, this, &MainWindow::UpdateSummary);
    // The shortcut belongs to the window, so Ctrl+F reaches OpenFindBar wherever the keyboard is
    // within it.
    new QShortcut(QKeySequence::Find, this, this, &MainWindow::OpenFindBar);
    // Opening or closing the bar changes the space under the lower list, so the controls are
    // placed again.
    connect(m_findBar, &FindBar::OpenChanged, this, &MainWindow::LayOut);
    // With no batch running, the first Esc closes an open bar and the next one closes the window.
    // During a batch, Esc closes the bar only while the bar has the keyboard; otherwise it emits
    // StopRequested.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, [this] {
        // The find bar closes first, unless a batch runs and the keyboard is elsewhere.
        if (m_findBar->IsOpen() && (!m_batchRunning || m_findBar->HasKeyboard()))
            m_findBar->Close();
        else if (m_batchRunning)
            emit StopRequested();
        else
            close();
    });
    setAcceptDrops(true);

    // The opening size is also the smallest, so the layout never has to fit the controls into less
    // room.
    setMinimumSize(kWidth, kHeight);
    // Runs last because it styles m_caption and both buttons, which must exist by then.
    OnWindowCreated();
}

MainWindow::~MainWindow() = default;

void MainWindow::MakeLinkMenu()
{
    m_linkMenu = new PopupMenu(QStringLiteral("当前链接"), this);
    m_linkMenu->AddItem(QStringLiteral("复制当前链接"), [this] { CopyCurrentLink(); });
    m_linkMenu->AddItem(QStringLiteral("复制全部链接"), [this] { CopyAllLinks(); });
    m_linkMenu->AddSeparator();
    m_linkMenu->AddItem(QStringLiteral("复制当前完整链接"), [this] { CopyCurrentFullLink(); });
    m_linkMenu->AddItem(QStringLiteral("复制全部完整链接"), [this] { CopyAllFullLinks(); });
    m_linkMenu->AddSeparator();
    m_linkMenu->AddItem(QStringLiteral("复制有效链接（去重）"), [this] { CopyValidLinks(); });
    m_linkMenu->AddItem(QStringLiteral("导出列表…"), [this] { ExportList(); });
    // Both row items read m_menuRow when they are clicked, not when the menu is built, so they act
    // on the row chosen by the latest PrepareLinkMenu.
    m_qrCodeItem = m_linkMenu->AddItem(QStringLiteral("显示二维码"), [this] { ShowQrCode(m_menuRow); });
    m_openItem = m_linkMenu->AddItem(QStringLiteral("用默认程序打开"), [this] { OpenWithDefaultProgram(m_menuRow); });
    m_linkMenu->AddSeparator();
    m_linkMenu->AddItem(QStringLiteral("查找…"), [this] { OpenFindBar(); });
}

void MainWindow::OnWindowCreated()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorFromBgr(kWindowBack));
    setPalette(colours);
    // Without auto-fill, the palette's Window colour would not be painted behind the controls.
    setAutoFillBackground(true);
    // Stretches the panel to the window's current width, 688 at this point, and moves it to x = 0,
    // replacing its starting rectangle (1, 0, 680, 50).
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
    // Both tests on x are strict. With W = 688, the box takes 653 < x < 683 and 0 < y < 35, so
    // points on the drawn border at x = 653 or 683 fall outside it.
    return double(x) - double(w - 35) > 1e-7 && double(x) - double(w - 5) < -1e-7 && y > 0 && y < 35;
}

// The rectangle arguments are ignored, and each call redraws the title and the whole close box.
// That lets the hover code reuse this method to take the highlight off the box.
void MainWindow::PaintCaption(int, int, int, int)
{
    const int w = m_caption->width();
    m_caption->SetBrushStyle(Qt::SolidPattern);
    m_caption->SetBrushColor(ColorFromBgr(kCaptionBlue));
    m_caption->SetPenColor(ColorFromBgr(kWhite));
    m_caption->SetTextColor(ColorFromBgr(kBlack));
    // The title is written in black before the text colour turns white for the box's label. This
    // order is why each call resets the colours.
    m_caption->WriteText(10, 5, Title());
    m_caption->DrawRect(w - 35, 5, w - 5, 35);
    m_caption->SetTextColor(ColorFromBgr(kWhite));
    m_caption->WriteText(w - 29, 10, QStringLiteral("EST"));
}

void MainWindow::OnCaptionMouseMove(int x, int y, int)
{
    const int w = m_caption->width();
    const int h = m_caption->height();
    // With W = 688, the hover area is x > 600 and y < 38, a strip somewhat wider than the close
    // box.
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
    // The move starts from the press's screen position, converted from the panel's own
    // coordinates.
    MoveWindowWithPointer(this, m_caption->mapToGlobal(QPoint(x, y)));
    // The place of the press decides, not that of the release.
    const int w = m_caption->width();
    // InCloseBox already requires x > W − 35 and y < 35, so in effect the box's own bounds decide.
    if (x > w - 43 && y < 38 && InCloseBox(x, y, w))
        emit EndRequested();
}

void MainWindow::OnCaptionDoubleClick(int, int, int)
{
    // A double-click on the caption switches between maximized and normal size.
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Accepting lets the window close. Ending the tool is left to whatever receives EndRequested.
    event->accept();
    emit EndRequested();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Leaving the drag unaccepted refuses it, so a drag that is not all local files gets no drop
    // cursor.
    if (!LocalPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QByteArray> paths = LocalPaths(event->mimeData());
    // The paths are checked again at the drop, and an empty list ends the drop without emitting
    // anything.
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit PathsDropped(paths);
}
