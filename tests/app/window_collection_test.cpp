// The lower list as a collection: the summary line, several selected rows, the valid links,
// the QR code, opening a link with the desktop's program, and the export.

#include "app/lists/list_view.h"
#include "app/toolkit/clipboard.h"
#include "app/toolkit/desktop_open.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/save_dialog.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/window/main_window.h"
#include "app/window/qr_window.h"
#include "app/window/window_environment.h"
#include "tests/app/qt_test_support.h"
#include "tests/walk/temp_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const QString kCopied = QStringLiteral("链接复制成功！右键点击粘贴到需要的位置\r\n");
const std::string kBare = "magnet:?xt=urn:btih:";

std::string Link(char digit)
{
    return kBare + std::string(40, digit);
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A row of the lower list as a conversion leaves it: its link, and whether its file failed.
struct Row {
    std::string link;
    bool failed = false;
};

class Collection : public ShownWindow {
protected:
    void SetUp() override
    {
        ShownWindow::SetUp();
        lower = Control<ListView>("超级列表框2");
        SetClipboardBusyForTest(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        DesktopOpen::SetAnswerForTest(std::nullopt);
        ShownWindow::TearDown();
    }
    void AddRows(const std::vector<Row>& rows)
    {
        for (const Row& r : rows) {
            const int row = lower->AppendRow();
            lower->SetCellBytes(row, 0, "/t/" + std::to_string(row) + ".torrent");
            lower->SetCellBytes(row, 1, r.failed ? "" : "name " + std::to_string(row));
            lower->SetCellBytes(row, 2, r.link);
            lower->SetRowDetails(row,
                                 {r.link + (r.failed ? "" : "&dn=n"), r.failed ? "无法打开此文件。" : "", 1, r.failed});
        }
        QApplication::processEvents();  // new rows reach the view at the next round of events
    }
    QPoint CellCentre(int row, int column) const
    {
        return lower->visualRect(lower->model()->index(row, column)).center();
    }
    void Click(int row, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(lower->viewport(), Qt::LeftButton, keys, CellCentre(row, 1));
    }
    // Right-clicks `row` and chooses the menu's item `item` (separators counted); the menu's
    // state is kept in `items` and `enabled`.
    void Choose(int row, int item)
    {
        ModalWatcher chooser([&](QWidget* open) {
            auto* menu = qobject_cast<QMenu*>(open);
            ASSERT_NE(menu, nullptr);
            items.clear();
            enabled.clear();
            for (QAction* action : menu->actions()) {
                items << action->text();
                enabled << action->isEnabled();
            }
            QAction* action = menu->actions().value(item);
            if (action != nullptr && action->isEnabled())
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        const QPoint at = CellCentre(row, 1);
        QCursor::setPos(lower->viewport()->mapToGlobal(at));
        QTest::mouseClick(lower->viewport(), Qt::RightButton, {}, at);
        QApplication::processEvents();
    }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }
    QString Summary() const { return window->SummaryLabel()->text(); }

    ListView* lower = nullptr;
    QStringList items;
    QList<bool> enabled;
};

TEST_F(Collection, TheSummaryCountsRowsFailuresAndCopies)
{
    EXPECT_EQ(Summary(), QString());
    AddRows({{Link('a')}, {kBare, true}, {Link('a')}, {Link('b')}, {kBare, true}, {Link('b')}, {Link('a')}});
    EXPECT_EQ(Summary(), QStringLiteral("共 7 个文件：成功 5 个，失败 2 个，重复 3 个"));
    AddRows({{Link('c')}});
    EXPECT_EQ(Summary(), QStringLiteral("共 8 个文件：成功 6 个，失败 2 个，重复 3 个"));
    lower->DeleteAllRows();
    EXPECT_EQ(Summary(), QString());
}

TEST_F(Collection, SeveralSelectedRowsAreCopiedInRowOrderWithTheCountMessage)
{
    AddRows({{Link('a')}, {Link('b')}, {Link('c')}, {Link('d')}});
    Click(2);
    Click(0, Qt::ControlModifier);
    EXPECT_EQ(lower->SelectedRows(), (std::vector<int>{0, 2}));
    MessageBox::SetNextAnswer();
    window->CopyCurrentLink();
    EXPECT_EQ(Clipboard(), Q(Link('a') + "\r\n" + Link('c') + "\r\n"));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + QStringLiteral("本次共复制链接 2  条")});
    MessageBox::SetNextAnswer();
    window->CopyCurrentFullLink();
    EXPECT_EQ(Clipboard(), Q(Link('a') + "&dn=n\r\n" + Link('c') + "&dn=n\r\n"));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + QStringLiteral("本次共复制链接 2  条")});

    Click(3, Qt::ShiftModifier);  // from the last click (row 0) to row 3
    EXPECT_EQ(lower->SelectedRows(), (std::vector<int>{0, 1, 2, 3}));
    Click(1);
    EXPECT_EQ(lower->SelectedRows(), std::vector<int>{1});
    MessageBox::SetNextAnswer();
    window->CopyCurrentLink();  // one row: as ever, the link alone
    EXPECT_EQ(Clipboard(), Q(Link('b')));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + Q(Link('b'))});
}

// Ctrl+A selects every row; Ctrl+C copies the selected links with no message box.
TEST_F(Collection, CtrlASelectsEveryRowAndCtrlCCopiesWithoutAMessage)
{
    AddRows({{Link('a')}, {kBare, true}, {Link('c')}});
    Click(1);
    QTest::keyClick(lower, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), Q(kBare));
    QTest::keyClick(lower, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(lower->SelectedRows(), (std::vector<int>{0, 1, 2}));
    QTest::keyClick(lower, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), Q(Link('a') + "\r\n" + kBare + "\r\n" + Link('c') + "\r\n"));
    EXPECT_TRUE(MessageBox::TakeAnsweredTexts().isEmpty());
}

// A right-click on one of the selected rows keeps them all, and the menu's item copies them.
TEST_F(Collection, TheMenuOnASelectedRowActsOnEverySelectedRow)
{
    AddRows({{Link('a')}, {Link('b')}, {Link('c')}});
    Click(0);
    Click(2, Qt::ControlModifier);
    MessageBox::SetNextAnswer();
    Choose(2, 0);  // 复制当前链接
    EXPECT_EQ(lower->SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Clipboard(), Q(Link('a') + "\r\n" + Link('c') + "\r\n"));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + QStringLiteral("本次共复制链接 2  条")});
}

TEST_F(Collection, ValidLinksLeaveOutFailuresAndCopiesAndSaySo)
{
    AddRows({{Link('b')}, {kBare, true}, {Link('a')}, {Link('b')}, {Link('c'), true}, {Link('a')}});
    MessageBox::SetNextAnswer();
    Choose(0, 6);
    EXPECT_EQ(items.value(6), QStringLiteral("复制有效链接（去重）"));
    EXPECT_EQ(Clipboard().toUtf8().toStdString(), Link('b') + "\r\n" + Link('a') + "\r\n");
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(),
              QStringList{kCopied + QStringLiteral("本次共复制链接 2  条（跳过失败 2 条、重复 2 条）")});

    // 复制全部链接 still copies every row.
    MessageBox::SetNextAnswer();
    window->CopyAllLinks();
    EXPECT_EQ(Clipboard().count(QStringLiteral("\r\n")), 6);
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + QStringLiteral("本次共复制链接 6  条")});
}

// The QR code and the desktop's program act on the row under the pointer; a failed row has
// neither.
TEST_F(Collection, RowCommandsActOnTheRowUnderThePointerAndNotOnAFailedRow)
{
    AddRows({{Link('a')}, {kBare, true}, {Link('c')}});
    DesktopOpen::SetAnswerForTest(true);
    Choose(1, 9);
    EXPECT_EQ(items.mid(8, 2), (QStringList{QStringLiteral("显示二维码"), QStringLiteral("用默认程序打开")}));
    EXPECT_EQ(enabled.mid(8, 2), (QList<bool>{false, false}));
    EXPECT_TRUE(DesktopOpen::TakeOpenedForTest().isEmpty());

    Click(0);
    Click(1, Qt::ControlModifier);
    Choose(2, 9);  // not selected: the right-click selects it, and the item opens its link
    EXPECT_EQ(enabled.mid(8, 2), (QList<bool>{true, true}));
    EXPECT_EQ(DesktopOpen::TakeOpenedForTest(), QList<QUrl>{QUrl(Q(Link('c') + "&dn=n"))});

    window->OpenWithDefaultProgram(1);  // a failed row: nothing
    EXPECT_TRUE(DesktopOpen::TakeOpenedForTest().isEmpty());
}

// The client gets the full link byte for byte, as 复制当前完整链接 copies it: its trackers (a
// private torrent's with their key), name, size and web seeds, still percent-encoded.
TEST_F(Collection, TheDesktopsProgramGetsTheFullLink)
{
    const std::string full = Link('d') + "&dn=Links%20%26%20Names%20%E9%93%BE%E6%8E%A5&xl=45000"
                                         "&tr=http%3A%2F%2Ft1.example.org%2Fannounce%3Fpasskey%3D0a1b"
                                         "&ws=http%3A%2F%2Fseed.example.org%2Ffiles%2F";
    const int row = lower->AppendRow();
    lower->SetCellBytes(row, 0, "/t/private.torrent");
    lower->SetCellBytes(row, 2, Link('d'));
    lower->SetRowDetails(row, {full, "", 45000, false});
    QApplication::processEvents();
    Click(row);
    MessageBox::SetNextAnswer();
    window->CopyCurrentFullLink();
    (void)MessageBox::TakeAnsweredTexts();

    DesktopOpen::SetAnswerForTest(true);
    window->OpenWithDefaultProgram(row);
    const QList<QUrl> opened = DesktopOpen::TakeOpenedForTest();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toEncoded().toStdString(), full);
    EXPECT_EQ(opened.front().toEncoded(), Clipboard().toUtf8());
}

// The Menu key and Shift+F10 open the right-click menu on the current row, just under it: a
// current row that is not selected is selected alone first, and the row commands act on it.
TEST_F(Collection, TheMenuKeyAndShiftF10OpenTheMenuOnTheCurrentRow)
{
    AddRows({{Link('a')}, {Link('b')}, {Link('c')}});
    lower->setFocus();
    QPoint menuAt;
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, int item) {
        ModalWatcher chooser([&](QWidget* open) {
            auto* menu = qobject_cast<QMenu*>(open);
            ASSERT_NE(menu, nullptr);
            menuAt = menu->pos();
            QAction* action = menu->actions().value(item);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        QTest::keyClick(lower, key, modifiers);
        QApplication::processEvents();
        return chooser.Seen();
    };
    const auto under = [&](int row) {
        const QRect cell = lower->visualRect(lower->model()->index(row, 0));
        return lower->viewport()->mapToGlobal(QPoint(0, cell.bottom() + 1));
    };

    Click(1);
    MessageBox::SetNextAnswer();
    EXPECT_EQ(press(Qt::Key_Menu, Qt::NoModifier, 0), 1);  // 复制当前链接
    EXPECT_EQ(Clipboard(), Q(Link('b')));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + Q(Link('b'))});
    EXPECT_EQ(menuAt, under(1));

    QTest::keyClick(lower, Qt::Key_Down);
    DesktopOpen::SetAnswerForTest(true);
    EXPECT_EQ(press(Qt::Key_F10, Qt::ShiftModifier, 9), 1);  // 用默认程序打开
    EXPECT_EQ(DesktopOpen::TakeOpenedForTest(), QList<QUrl>{QUrl(Q(Link('c') + "&dn=n"))});
    EXPECT_EQ(menuAt, under(2));

    Click(0);
    Click(0, Qt::ControlModifier);  // row 0 stays current, and nothing is selected
    ASSERT_EQ(lower->SelectedRows(), std::vector<int>{});
    MessageBox::SetNextAnswer();
    EXPECT_EQ(press(Qt::Key_Menu, Qt::NoModifier, 0), 1);
    EXPECT_EQ(lower->SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(Clipboard(), Q(Link('a')));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + Q(Link('a'))});

    EXPECT_EQ(press(Qt::Key_F10, Qt::NoModifier, 0), 0);  // F10 alone opens nothing
}

// The folders a batch could not read, as the workflow tells the window: the summary line counts
// them and its tooltip lists them, until the lists are emptied for the next command.
TEST_F(Collection, TheSummaryCountsAndListsTheFoldersThatCouldNotBeRead)
{
    WindowEnvironment environment(*window);
    AddRows({{Link('a')}, {kBare, true}});
    EXPECT_EQ(window->SummaryLabel()->toolTip(), QString());
    environment.FolderUnreadable("/t/locked/");
    environment.FolderUnreadable("/t/\xbc\xcd\xc2\xbc\xc6\xac/");  // 纪录片 in GBK
    EXPECT_EQ(Summary(), QStringLiteral("共 2 个文件：成功 1 个，失败 1 个，重复 0 个，2 个文件夹无法读取"));
    EXPECT_EQ(window->SummaryLabel()->toolTip(), QStringLiteral("无法读取的文件夹：\n/t/locked/\n/t/纪录片/"));

    environment.DeleteAllRows(ResultList::Files);
    environment.DeleteAllRows(ResultList::Links);
    EXPECT_EQ(Summary(), QString());
    EXPECT_EQ(window->SummaryLabel()->toolTip(), QString());
    environment.FolderUnreadable("/t/locked/");  // a batch of nothing but that folder
    EXPECT_EQ(Summary(), QStringLiteral("共 0 个文件：成功 0 个，失败 0 个，重复 0 个，1 个文件夹无法读取"));
}

TEST_F(Collection, WithoutAProgramForMagnetLinksAMessageSaysSo)
{
    AddRows({{Link('a')}});
    DesktopOpen::SetAnswerForTest(false);
    MessageBox::SetNextAnswer();
    window->OpenWithDefaultProgram(0);
    EXPECT_EQ(DesktopOpen::TakeOpenedForTest(), QList<QUrl>{QUrl(Q(Link('a') + "&dn=n"))});
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(),
              QStringList{QStringLiteral("没有找到能打开磁力链接的程序。\r\n请先安装一个 BT "
                                         "下载工具，并把它设为磁力链接的默认程序。")});
}

// The window titled 二维码 shows a code that a reader decodes back to the link (zbarimg from
// zbar-tools), black modules on white of at least 4 pixels with a quiet zone of 4 modules; the
// link is selectable text under it, and 复制 copies it.
TEST_F(Collection, TheQrCodeWindowShowsACodeThatReadsBackAsTheLink)
{
    const std::string link = "magnet:?xt=urn:btih:cb8556ff088c9ac4130448ec9c9dcf017e864b04";
    AddRows({{link}});
    window->ShowQrCode(0);
    auto* shown = window->findChild<QrWindow*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isModal());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("二维码"));
    auto* text = shown->findChild<QLabel*>(QStringLiteral("link"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), Q(link));
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    auto* copy = shown->findChild<QPushButton*>(QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), QStringLiteral("复制"));
    copy->click();
    EXPECT_EQ(Clipboard(), Q(link));

    const QImage picture = shown->Picture();
    ASSERT_FALSE(picture.isNull());
    const int modulePixels = picture.width() / (33 + 8);  // version 4 and the quiet zone
    EXPECT_EQ(picture.width(), (33 + 8) * modulePixels);
    EXPECT_GE(modulePixels, 4);
    for (int i = 0; i < picture.width(); ++i)  // the quiet zone's inner edge is white all round
        EXPECT_EQ(picture.pixel(i, 4 * modulePixels - 1), qRgb(255, 255, 255)) << i;
    EXPECT_EQ(picture.pixel(4 * modulePixels, 4 * modulePixels), qRgb(0, 0, 0));  // finder pattern

    const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(reader.isEmpty()) << "zbarimg missing: run scripts/setup.sh";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(picture.save(file));
    const std::string command = reader.toStdString() + " --raw -q " + file.toStdString();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char decoded[512] = {};
    const size_t got = fread(decoded, 1, sizeof decoded - 1, pipe);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::string(decoded, got), link + "\n");
    shown->close();
    QApplication::processEvents();
}

TEST_F(Collection, ALinkTooLongForAQrCodeSaysSo)
{
    std::string link = Link('a');
    while (link.size() < 3000)
        link += "&tr=http%3A%2F%2Ftracker.example.org%2Fannounce";
    QrWindow shown(Q(link), window);
    shown.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(shown.Picture().isNull());
    auto* code = shown.findChild<QLabel*>(QStringLiteral("code"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->text(), QStringLiteral("链接太长，无法生成二维码。"));
}

class Export : public Collection {
protected:
    TempTree tree;
};

// The name without an extension gets the chosen filter's; the file holds what the format says,
// and the box says where it went and how many it holds.
TEST_F(Export, WritesTheChosenFormatAndSaysWhere)
{
    AddRows({{Link('a')}, {kBare, true}, {Link('a')}});
    SaveDialog::SetNextAnswer(SaveChoice{PathFromBytes(QByteArray::fromStdString(tree.Path("链接"))), 1});
    MessageBox::SetNextAnswer();
    Choose(0, 7);
    EXPECT_EQ(items.value(7), QStringLiteral("导出列表…"));
    EXPECT_EQ(SaveDialog::LastFilters(),
              (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("CSV 表格 (*.csv)"),
                           QStringLiteral("JSON Lines (*.jsonl)")}));
    const std::string csv = Read(tree.Path("链接.csv"));
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF路径,名称,磁力链接,完整链接,大小,状态\r\n", 0), 0u) << csv;
    EXPECT_NE(csv.find(",重复：与第 1 行相同\r\n"), std::string::npos) << csv;
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(),
              QStringList{QStringLiteral("列表导出成功！\r\n") + Q(tree.Path("链接.csv")) +
                          QStringLiteral("\r\n本次共导出 3 条")});

    SaveDialog::SetNextAnswer(SaveChoice{Q(tree.Path("links.TXT")), 1});  // the name decides
    MessageBox::SetNextAnswer();
    window->ExportList();
    EXPECT_EQ(Read(tree.Path("links.TXT")), Link('a') + "\n");
    EXPECT_EQ(MessageBox::TakeAnsweredTexts().value(0).endsWith(QStringLiteral("本次共导出 1 条")), true);

    SaveDialog::SetNextAnswer(std::nullopt);  // cancelled: nothing written, nothing said
    window->ExportList();
    EXPECT_TRUE(MessageBox::TakeAnsweredTexts().isEmpty());
}

TEST_F(Export, AFailureSaysWhyAndKeepsTheOldFile)
{
    AddRows({{Link('a')}});
    tree.File("old.txt", "old");
    tree.Folder("folder.txt");
    struct Case {
        std::string path;
        QString message;
    };
    const Case cases[] = {
        {tree.Path("gone/list.txt"),
         QStringLiteral("列表导出失败：文件夹不存在。\r\n") + Q(tree.Path("gone/list.txt"))},
        {tree.Path("folder.txt"), QStringLiteral("列表导出失败：已有同名的文件夹。\r\n") + Q(tree.Path("folder.txt"))},
        {tree.Path("a\nb.txt"),
         QStringLiteral("列表导出失败：文件名中有换行符，请换一个文件名。\r\n") + Q(tree.Path("a\nb.txt"))},
    };
    for (const Case& c : cases) {
        SaveDialog::SetNextAnswer(SaveChoice{Q(c.path), 0});
        MessageBox::SetNextAnswer();
        window->ExportList();
        EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{c.message});
    }
    EXPECT_EQ(Read(tree.Path("old.txt")), "old");
}

// The toolkit's own save dialog, in Chinese: its title, the filters, and a name typed without
// an extension saved with the chosen filter's.
TEST_F(Export, TheRealSaveDialogAddsTheChosenFiltersExtension)
{
    AddRows({{Link('a')}});
    QString title, saveButton;
    QStringList filters;
    ModalWatcher answerer([&](QWidget* open) {
        auto* dialog = qobject_cast<QFileDialog*>(open);
        if (dialog == nullptr) {  // the box after the export
            if (auto* box = open->findChild<QDialogButtonBox*>())
                box->buttons().value(0)->click();
            return;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* save = buttons->button(QDialogButtonBox::Save))
                saveButton = save->text();
        dialog->selectNameFilter(QStringLiteral("CSV 表格 (*.csv)"));
        // Typed, as a user does: the name field has the focus once the dialog is active, and a
        // programmatic selection then leaves its text alone.
        dialog->setDirectory(Q(tree.Path("")));
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        nameField->setText(QStringLiteral("typed"));
        static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept adds the extension
    });
    window->ExportList();
    EXPECT_EQ(title, QStringLiteral("导出列表"));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("CSV 表格 (*.csv)"),
                                    QStringLiteral("JSON Lines (*.jsonl)")}));
    EXPECT_EQ(saveButton, QStringLiteral("保存(&S)"));
    EXPECT_EQ(Read(tree.Path("typed.csv")).rfind("\xEF\xBB\xBF", 0), 0u);
}

}  // namespace
