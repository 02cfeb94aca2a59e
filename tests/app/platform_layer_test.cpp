// The platform layer on its own: text conversion, the clipboard, the dialogs and the menu.

#include "app/toolkit/clipboard.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/open_file_dialog.h"
#include "app/toolkit/popup_menu.h"
#include "app/toolkit/text_codec.h"
#include "tests/app/qt_test_support.h"
#include "text/code_page.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// UTF-8 is tried first, so three valid UTF-8 bytes are read as one character rather than as
// GB18030; only bytes that are not valid UTF-8 fall back.
TEST(TextFromBytes, ReadsUtf8AndFallsBackToGb18030)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // The cut-short case shows the fallback: \xe4\xb8 is an incomplete UTF-8 sequence, so the pair
    // is read as one GB18030 character instead.
    const Case cases[] = {
        {"empty", QByteArray(), QString()},
        {"ascii", QByteArray("ubuntu-22.04.iso"), QStringLiteral("ubuntu-22.04.iso")},
        {"utf-8", QByteArray("\xe7\xba\xaa\xe5\xbd\x95\xe7\x89\x87"), QStringLiteral("纪录片")},
        {"gbk", QByteArray("\xbc\xcd\xc2\xbc\xc6\xac"), QStringLiteral("纪录片")},
        {"gbk with ascii", QByteArray("[\xd6\xd0\xce\xc4]01.mkv"), QStringLiteral("[中文]01.mkv")},
        {"gb18030 four bytes", QByteArray("\x81\x30\x81\x30"), QString(QChar(0x80))},
        {"utf-8 cut short", QByteArray("\xe4\xb8"), QStringLiteral("涓")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFromBytes(c.bytes), c.text) << c.what;
}

// Bytes that are neither UTF-8 nor GB18030 read as the library reads them (its TextAsUtf8 gives
// the links' names and the command line's): each unreadable byte, a sequence cut short at the
// end included, is one U+FFFD, and the text goes on after it.
TEST(TextFromBytes, ReadsBadBytesAsTheLibraryDoes)
{
    // U+FFFD, the replacement character that stands for each byte that cannot be read.
    const QChar bad(0xFFFD);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // In the four-byte case, the expected text has the leading \x81 replaced, the 0 kept as a
    // letter, and the trailing \x81, cut off at the end, replaced again.
    const Case cases[] = {
        {"a byte no sequence starts with", QByteArray("\x80"), QString(bad)},
        {"0xff between letters",
         QByteArray("a\xff"
                    "b"),
         QStringLiteral("a") + bad + QStringLiteral("b")},
        {"a two-byte sequence cut short", QByteArray("a\x81"), QStringLiteral("a") + bad},
        {"after a good character", QByteArray("\xd6\xd0\x81"), QStringLiteral("中") + bad},
        {"a four-byte sequence cut short", QByteArray("\x81\x30\x81"), bad + QStringLiteral("0") + bad},
        {"a bad second byte", QByteArray("\x81\x7f"), QString(bad) + QChar(0x7f)},
    };
    // Each case is checked three ways: through the window's decoder, through the library's
    // TextAsUtf8 read back as UTF-8, and through PathFromBytes with the bytes as one folder
    // between /t/ and /x.
    for (const Case& c : cases) {
        EXPECT_EQ(TextFromBytes(c.bytes), c.text) << c.what;
        const std::string library = TextAsUtf8(std::string_view(c.bytes.constData(), size_t(c.bytes.size())));
        EXPECT_EQ(QString::fromUtf8(library.data(), qsizetype(library.size())), c.text) << c.what;
        EXPECT_EQ(PathFromBytes("/t/" + c.bytes + "/x"), QStringLiteral("/t/") + c.text + QStringLiteral("/x"))
            << c.what;
    }
}

// Shown like names, folder by folder; a UTF-8 path, as Qt's dialogs give it, goes back to its bytes.
TEST(PathFromBytes, ShowsEachFolderInItsEncodingAndKeepsTheBytes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString shown;
    };
    // The GBK file inside a UTF-8 folder shows that each path component is decoded on its own; a
    // trailing separator is kept.
    const Case cases[] = {
        {"utf-8", QByteArray("/home/lin/\xe4\xb8\x8b\xe8\xbd\xbd/a.torrent"),
         QStringLiteral("/home/lin/下载/a.torrent")},
        {"gbk file in a utf-8 folder",
         QByteArray("/home/lin/\xe4\xb8\x8b\xe8\xbd\xbd/\xbc\xcd\xc2\xbc\xc6\xac.torrent"),
         QStringLiteral("/home/lin/下载/纪录片.torrent")},
        {"gbk folder", QByteArray("/mnt/\xd6\xd0\xce\xc4/a.torrent"), QStringLiteral("/mnt/中文/a.torrent")},
        {"gbk folder with separator", QByteArray("/mnt/\xd6\xd0\xce\xc4/"), QStringLiteral("/mnt/中文/")},
        {"relative", QByteArray("\xd6\xd0"), QStringLiteral("中")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathFromBytes(c.bytes), c.shown) << c.what;
    // Round trip: showing the UTF-8 path and mapping it back must give exactly the original bytes.
    EXPECT_EQ(BytesFromPath(PathFromBytes(cases[0].bytes)), cases[0].bytes);
}

TEST(SetClipboardText, PlacesTheTextOrReportsABusyClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    EXPECT_TRUE(SetClipboardText(QStringLiteral("a\r\nb\r\n")));
    EXPECT_EQ(clipboard->text(), QStringLiteral("a\r\nb\r\n"));
    // An empty text is also accepted and empties the clipboard's text.
    EXPECT_TRUE(SetClipboardText(QString()));
    EXPECT_EQ(clipboard->text(), QString());

    // With the busy flag on, the failed set must leave the clipboard's earlier text in place.
    clipboard->setText(QStringLiteral("kept"));
    SetClipboardBusyForTest(true);
    EXPECT_FALSE(SetClipboardText(QStringLiteral("lost")));
    SetClipboardBusyForTest(false);
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
}

TEST(OpenFileDialog, TurnsTheFilterIntoQtsForm)
{
    QWidget owner;
    OpenFileDialog dialog(&owner);
    dialog.SetFilter(QStringLiteral("种子文件(*.torrent)|*.torrent"));
    // Each name|patterns pair becomes one Qt filter entry. A name that already shows its pattern
    // stays as written, while A with *.a;*.b becomes A (*.a *.b).
    EXPECT_EQ(dialog.QtNameFilters(), QStringList{QStringLiteral("种子文件(*.torrent)")});
    dialog.SetFilter(QStringLiteral("A|*.a;*.b|B|*.c"));
    EXPECT_EQ(dialog.QtNameFilters(), (QStringList{QStringLiteral("A (*.a *.b)"), QStringLiteral("B (*.c)")}));
}

TEST(OpenFileDialog, AnswersFromTheSeamAndKeepsTheConfirmedPath)
{
    QWidget owner;
    OpenFileDialog dialog(&owner);
    dialog.SetFilter(QStringLiteral("种子文件(*.torrent)|*.torrent"));
    dialog.SetNextAnswer(QStringLiteral("/t/a.torrent"));
    EXPECT_TRUE(dialog.Show());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/t/a.torrent"));
    EXPECT_EQ(dialog.LastShownFilter(), QStringLiteral("种子文件(*.torrent)|*.torrent"));
    // A cancel leaves FileName at the last confirmed path.
    dialog.SetNextAnswer(std::nullopt);
    EXPECT_FALSE(dialog.Show());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/t/a.torrent"));  // offered next time
}

TEST(OpenFileDialog, RealDialogOffersTheLastPathAndTheFilter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("种子.torrent"));
    QFile(file).open(QIODevice::WriteOnly);
    QWidget owner;
    OpenFileDialog dialog(&owner);
    dialog.SetFilter(QStringLiteral("种子文件(*.torrent)|*.torrent"));
    // The queued answer serves only the first Show, which records the path. The second Show opens
    // a real QFileDialog.
    dialog.SetNextAnswer(file);
    ASSERT_TRUE(dialog.Show());

    QStringList offered, filters;
    // Runs when the modal dialog opens: it captures the preselected files and the filters, then
    // accepts.
    ModalWatcher reader([&](QWidget* open) {
        auto* shown = qobject_cast<QFileDialog*>(open);
        ASSERT_NE(shown, nullptr);
        offered = shown->selectedFiles();
        filters = shown->nameFilters();
        static_cast<QDialog*>(shown)->accept();  // the dialog's own accept checks the path
    });
    EXPECT_TRUE(dialog.Show());
    EXPECT_EQ(offered, QStringList{file});
    EXPECT_EQ(filters, QStringList{QStringLiteral("种子文件(*.torrent)")});
    EXPECT_EQ(dialog.FileName(), file);
}

TEST(BrowseForFolder, GivesThePathOrEmptyOnCancel)
{
    FolderBrowser::SetNextAnswer(QStringLiteral("/srv/torrents"));
    EXPECT_EQ(BrowseForFolder(QStringLiteral("请选择")), QStringLiteral("/srv/torrents"));
    EXPECT_EQ(FolderBrowser::LastTitle(), QStringLiteral("请选择"));
    // An empty answer stands for a cancel and comes back as an empty path.
    FolderBrowser::SetNextAnswer(QString());
    EXPECT_EQ(BrowseForFolder(QStringLiteral("请选择")), QString());

    QString title, cancel, choose;
    // Once the queued answers are used, the real folder dialog opens. The watcher reads its title
    // and button texts, then rejects it, so the call returns empty.
    ModalWatcher canceller([&](QWidget* open) {
        title = open->windowTitle();
        if (auto* buttons = open->findChild<QDialogButtonBox*>()) {
            if (QPushButton* button = buttons->button(QDialogButtonBox::Cancel))
                cancel = button->text();
            if (QPushButton* button = buttons->button(QDialogButtonBox::Open))
                choose = button->text();
        }
        if (auto* shown = qobject_cast<QFileDialog*>(open))
            shown->reject();
    });
    EXPECT_EQ(BrowseForFolder(QStringLiteral("选文件夹")), QString());
    EXPECT_EQ(title, QStringLiteral("选文件夹"));
    // Qt's own texts come from its Chinese translations.
    EXPECT_EQ(cancel, QStringLiteral("取消"));
    // The &C marks the button's keyboard accelerator, as Qt writes it.
    EXPECT_EQ(choose, QStringLiteral("选择(&C)"));
}

TEST(PopupMenu, DismissingRunsNothing)
{
    QWidget owner;
    PopupMenu menu(QStringLiteral("当前链接"), &owner);
    int runs = 0;
    menu.AddItem(QStringLiteral("一"), [&] { ++runs; });
    // Escape closes the menu without a choice, so the item's action must not run, and the watcher
    // must have seen exactly one popup.
    ModalWatcher dismisser([](QWidget* open) { QTest::keyClick(open, Qt::Key_Escape); });
    menu.ShowPopupMenu();
    EXPECT_EQ(dismisser.Seen(), 1);
    EXPECT_EQ(runs, 0);
}

}  // namespace
