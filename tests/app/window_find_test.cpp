// The find bar: Ctrl+F and 查找… open it under the lower list, typing keeps the rows of both
// lists whose path, name or link holds the text in any letter case, Esc and its close button
// show every row again, and the commands on "all" rows act on the rows shown.

#include "app/lists/list_view.h"
#include "app/toolkit/clipboard.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/save_dialog.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/window/find_bar.h"
#include "app/window/main_window.h"
#include "tests/app/qt_test_support.h"
#include "tests/walk/temp_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const QString kCopied = QStringLiteral("链接复制成功！右键点击粘贴到需要的位置\r\n");
const std::string kBare = "magnet:?xt=urn:btih:";

struct Source {
    std::string path;
    std::string name;
    std::string link;
    bool failed = false;
};

// Row 5 is a copy of row 1 (the same link), row 4 a file that did not load; the texts mix
// Chinese, letter cases, an accent, a hash and path parts.
const std::vector<Source> kRows = {
    {"/data/电影/星际穿越.torrent", "星际穿越 Interstellar 2014", kBare + "3f8bb701a43a9ab60d6cd6fdd6bbf72f00000001"},
    {"/data/Linux/debian-12.iso.torrent", "Debian 12 DVD", kBare + "9dd1d90f6bc8eb2da8c0c5f62993999e00000002"},
    {"/data/Linux/ubuntu.torrent", "UBUNTU Desktop", kBare + "0e8e881e6f4e9ba8afac94ffa38aea1700000003"},
    {"/data/音乐/Café.torrent", "CAFÉ Del Mar", kBare + "b1741402e53f30c9907ada2ab7f8c4dd00000004"},
    {"/data/broken.torrent", "", kBare, true},
    {"/data/Linux/debian-copy.torrent", "Debian 12 DVD", kBare + "9dd1d90f6bc8eb2da8c0c5f62993999e00000002"},
};

std::string FullLinkOf(const Source& source)
{
    return source.failed ? source.link : source.link + "&dn=x";
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Find : public ShownWindow {
protected:
    void SetUp() override
    {
        ShownWindow::SetUp();
        upper = Control<ListView>("超级列表框1");
        lower = Control<ListView>("超级列表框2");
        bar = window->Finder();
        SetClipboardBusyForTest(false);
        AddRows(kRows);
    }
    // As a conversion adds them: both lists, row for row.
    void AddRows(const std::vector<Source>& rows)
    {
        for (const Source& source : rows) {
            upper->SetCellBytes(upper->AppendRow(), 0, source.path);
            const int row = lower->AppendRow();
            lower->SetCellBytes(row, 0, source.path);
            lower->SetCellBytes(row, 2, source.link);
            lower->SetCellBytes(row, 1, source.name);
            lower->SetRowDetails(row, {FullLinkOf(source), source.failed ? "无法打开此文件。" : "", 1, source.failed});
        }
        QApplication::processEvents();
    }
    void Type(const QString& text)
    {
        bar->TextBox()->setText(text);
        QApplication::processEvents();  // the search runs after the keystrokes waiting
    }
    // The paths a list shows, as its rows are painted.
    static QStringList ShownPaths(const ListView* list)
    {
        QStringList paths;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            paths << list->model()->index(row, 0).data().toString();
        return paths;
    }
    static QStringList PathsOf(const std::vector<int>& rows)
    {
        QStringList paths;
        for (int row : rows)
            paths << QString::fromStdString(kRows[size_t(row)].path);
        return paths;
    }
    QString Count() const { return bar->CountLabel()->text(); }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }

    ListView* upper = nullptr;
    ListView* lower = nullptr;
    FindBar* bar = nullptr;
};

TEST_F(Find, KeepsTheRowsWhosePathNameOrLinkHoldsTheTextInAnyCase)
{
    window->OpenFindBar();
    struct Case {
        QString text;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {QStringLiteral("星际"), {0}},                       // Chinese, in the path and the name
        {QStringLiteral("ubuntu"), {2}},                     // path and name in other cases
        {QStringLiteral("DEBIAN 12"), {1, 5}},               // a name, typed in capitals
        {QStringLiteral("linux/"), {1, 2, 5}},               // a part of the path
        {QStringLiteral("3F8BB701A43A"), {0}},               // a hash, in capitals
        {QStringLiteral("café"), {3}},                       // "CAFÉ" and "Café": folded beyond ASCII
        {QStringLiteral("音乐/caf"), {3}},                   // a path part across scripts
        {QStringLiteral("torrent音"), {}},                   // not across two cells
        {QStringLiteral("magnet:?xt"), {0, 1, 2, 3, 4, 5}},  // the link of every row
        {QStringLiteral("no such text"), {}},
        {QString(), {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Type(c.text);
        EXPECT_EQ(ShownPaths(lower), PathsOf(c.rows));
        EXPECT_EQ(ShownPaths(upper), PathsOf(c.rows));
        EXPECT_EQ(Count(), QStringLiteral("匹配 %1 个").arg(c.rows.size()));
    }
    // Typed key by key, and a text that holds the one before it (looked for in the rows kept).
    Type(QString());
    QTest::keyClicks(bar->TextBox(), QStringLiteral("Deb"));
    QApplication::processEvents();
    EXPECT_EQ(ShownPaths(lower), PathsOf({1, 5}));
    QTest::keyClicks(bar->TextBox(), QStringLiteral("ian-c"));
    QApplication::processEvents();
    EXPECT_EQ(ShownPaths(lower), PathsOf({5}));
    QTest::keyClick(bar->TextBox(), Qt::Key_Backspace);
    QTest::keyClick(bar->TextBox(), Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(ShownPaths(lower), PathsOf({1, 5}));
    // The summary line still counts every row.
    EXPECT_EQ(window->SummaryLabel()->text(), QStringLiteral("共 6 个文件：成功 5 个，失败 1 个，重复 1 个"));
}

TEST_F(Find, RowsThatComeWhileItIsOpenAreFilteredToo)
{
    window->OpenFindBar();
    Type(QStringLiteral("debian"));
    AddRows({{"/new/Debian-13.torrent", "x", kBare + std::string(40, 'd')},
             {"/new/other.torrent", "y", kBare + std::string(40, 'e')}});
    EXPECT_EQ(ShownPaths(lower), PathsOf({1, 5}) << QStringLiteral("/new/Debian-13.torrent"));
    EXPECT_EQ(ShownPaths(upper), ShownPaths(lower));
    EXPECT_EQ(Count(), QStringLiteral("匹配 3 个"));
    // A new batch empties the lists; the text still filters its rows.
    upper->DeleteAllRows();
    lower->DeleteAllRows();
    EXPECT_EQ(Count(), QStringLiteral("匹配 0 个"));
    AddRows(kRows);
    EXPECT_EQ(ShownPaths(lower), PathsOf({1, 5}));
    // A text every row holds, then rows that hold it and one that does not: the rows shown
    // are still counted and selected as rows of the whole list.
    Type(QStringLiteral("/data/"));
    AddRows({{"/data/new.torrent", "n", kBare + std::string(40, 'a')}});
    AddRows({{"/elsewhere/x.torrent", "x", kBare + std::string(40, 'b')},
             {"/data/last.torrent", "l", kBare + std::string(40, 'c')}});
    EXPECT_EQ(ShownPaths(lower), PathsOf({0, 1, 2, 3, 4, 5})
                                     << QStringLiteral("/data/new.torrent") << QStringLiteral("/data/last.torrent"));
    EXPECT_EQ(ShownPaths(upper), ShownPaths(lower));
    EXPECT_EQ(Count(), QStringLiteral("匹配 8 个"));
    lower->selectRow(7);
    EXPECT_EQ(lower->SelectedRows(), std::vector<int>{8});
}

// The selection and the menu's row are rows of the whole list.
TEST_F(Find, SelectedRowsAreTheListsRows)
{
    window->OpenFindBar();
    Type(QStringLiteral("linux/"));
    lower->selectRow(1);  // the second row shown
    EXPECT_EQ(lower->SelectedRows(), std::vector<int>{2});
    MessageBox::SetNextAnswer();
    window->CopyCurrentLink();
    EXPECT_EQ(Clipboard(), QString::fromStdString(kRows[2].link));
    MessageBox::TakeAnsweredTexts();
}

// While a filter is on, the commands on "all" rows copy and count the rows shown, as if the
// list held only those: the copy of row 1 among them is still a copy, the failed row is not
// there.
TEST_F(Find, CommandsOnAllRowsActOnTheRowsShown)
{
    TempTree tree;
    window->OpenFindBar();
    Type(QStringLiteral("LINUX/"));
    lower->selectRow(0);
    const QString crlf = QStringLiteral("\r\n");
    const auto link = [](int row) { return QString::fromStdString(kRows[size_t(row)].link); };
    const auto full = [](int row) { return QString::fromStdString(FullLinkOf(kRows[size_t(row)])); };
    struct Case {
        std::function<void()> command;
        QString clipboard;
        QString message;
    };
    MainWindow* const shown = window;
    const Case cases[] = {
        {[shown] { shown->CopyAllLinks(); }, link(1) + crlf + link(2) + crlf + link(5) + crlf,
         kCopied + QStringLiteral("本次共复制链接 3  条")},
        {[shown] { shown->CopyAllFullLinks(); }, full(1) + crlf + full(2) + crlf + full(5) + crlf,
         kCopied + QStringLiteral("本次共复制链接 3  条")},
        {[shown] { shown->CopyValidLinks(); }, link(1) + crlf + link(2) + crlf,
         kCopied + QStringLiteral("本次共复制链接 2  条（跳过失败 0 条、重复 1 条）")},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        MessageBox::SetNextAnswer();
        c.command();
        EXPECT_EQ(Clipboard(), c.clipboard);
        EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{c.message});
    }

    // The export writes the rows shown, their copies numbered among them.
    SaveDialog::SetNextAnswer(SaveChoice{QString::fromStdString(tree.Path("shown.csv")), 1});
    MessageBox::SetNextAnswer();
    window->ExportList();
    const std::string csv = Read(tree.Path("shown.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4) << csv;  // the header and three rows
    EXPECT_NE(csv.find("/data/Linux/debian-copy.torrent,Debian 12 DVD,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",重复：与第 1 行相同\r\n"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("星际"), std::string::npos) << csv;
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(),
              QStringList{QStringLiteral("列表导出成功！\r\n") + QString::fromStdString(tree.Path("shown.csv")) +
                          QStringLiteral("\r\n本次共导出 3 条")});

    // Closed, they act on every row again.
    bar->Close();
    lower->selectRow(0);
    MessageBox::SetNextAnswer();
    window->CopyValidLinks();
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(),
              QStringList{kCopied + QStringLiteral("本次共复制链接 4  条（跳过失败 1 条、重复 1 条）")});
}

// Ctrl+F opens the bar under the lower list, which gives it its height; Esc and the close
// button close it and show every row; closed, the window is as it was.
TEST_F(Find, OpensWithCtrlFAndClosesWithEscOrItsButton)
{
    const QRect listAlone = lower->geometry();
    ASSERT_EQ(listAlone, QRect(5, 244, 672, 132));
    EXPECT_FALSE(bar->IsOpen());

    QTest::keyClick(lower, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->IsOpen());
    EXPECT_TRUE(bar->TextBox()->hasFocus());
    EXPECT_EQ(lower->geometry(), QRect(5, 244, 672, 132 - FindBar::kHeight));
    EXPECT_EQ(bar->geometry(), QRect(5, 244 + 132 - FindBar::kHeight, 672, FindBar::kHeight));
    EXPECT_EQ(window->SummaryLabel()->geometry(), QRect(5, 377, 672, 21));
    EXPECT_EQ(Count(), QStringLiteral("匹配 6 个"));

    QTest::keyClicks(bar->TextBox(), QStringLiteral("ubuntu"));
    QApplication::processEvents();
    EXPECT_EQ(ShownPaths(lower), PathsOf({2}));
    QTest::keyClick(bar->TextBox(), Qt::Key_Escape);
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_EQ(ShownPaths(lower), PathsOf({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ShownPaths(upper), PathsOf({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(lower->geometry(), listAlone);
    EXPECT_EQ(endRequests, 0);  // Esc closed the bar, not the tool

    // Opened again it keeps its text and filters by it; the close button shows every row.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(ShownPaths(lower), PathsOf({2}));
    QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_EQ(ShownPaths(lower), PathsOf({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(lower->geometry(), listAlone);
}

TEST_F(Find, TheMenusItemOpensTheBar)
{
    lower->selectRow(0);
    ModalWatcher chooser([&](QWidget* open) {
        auto* menu = qobject_cast<QMenu*>(open);
        ASSERT_NE(menu, nullptr);
        QAction* item = menu->actions().constLast();
        ASSERT_EQ(item->text(), QStringLiteral("查找…"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    const QPoint at = lower->visualRect(lower->model()->index(0, 1)).center();
    QCursor::setPos(lower->viewport()->mapToGlobal(at));
    QTest::mouseClick(lower->viewport(), Qt::RightButton, {}, at);
    EXPECT_SOON(bar->IsOpen());
    // The window's keyboard goes to the text box (once the window system gives the window the
    // keyboard back from the menu).
    EXPECT_SOON(window->focusWidget() == bar->TextBox());
}

}  // namespace
