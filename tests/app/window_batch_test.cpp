// The conversion commands through the real window, headless: the buttons are clicked, the
// message box, the folder browser and the open-file dialog are answered through their seams,
// and the lists and labels are read back. A held converter keeps the batch's worker in one
// file, so that what the window does during a batch is seen while the batch surely runs.
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/toolkit/caption_button.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/list_view.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/open_file_dialog.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "tests/app/held_converter.h"
#include "tests/app/qt_test_support.h"
#include "tests/support/archive_writer.h"
#include "tests/walk/temp_tree.h"

namespace {

QString Path(const TempTree& tree, std::string_view relative)
{
    return PathFromBytes(QByteArray::fromStdString(tree.Path(relative)));
}

QString Root(const TempTree& tree)
{
    return PathFromBytes(QByteArray::fromStdString(tree.Root()));
}

const QString kStopped = QStringLiteral("正在转换BT： 已停止");
const QString kFinished = QStringLiteral("正在转换BT： 结束");

// The shown window with its conversion commands connected, as the tool starts it; the worker
// is held in the file numbered `heldFile` (none by default).
class WindowBatchTest : public ShownWindow {
protected:
    explicit WindowBatchTest(int heldFile = 0) : held(heldFile) {}
    void SetUp() override
    {
        ShownWindow::SetUp();
        // One converter: the file in hand is the one the held converter holds.
        commands = new ConversionCommands(window, held.Converter(), 1);  // a child of the window
    }
    void TearDown() override
    {
        held.Release();  // a test that failed early must not leave the worker held
        ShownWindow::TearDown();
    }

    // 超级按钮2 clicked, its warning and the folder browser answered with the tree.
    void StartBatch()
    {
        MessageBox::SetNextAnswer();
        FolderBrowser::SetNextAnswer(Root(tree));
        QTest::mouseClick(window->BatchButton(), Qt::LeftButton);
        EXPECT_EQ(MessageBox::TakeAnsweredTexts().size(), 1);
    }
    void WriteFiles(int count)
    {
        for (int i = 0; i < count; ++i)
            tree.File("f" + std::to_string(i) + ".torrent", TorrentBytes("n" + std::to_string(i)));
    }

    TempTree tree;
    HeldConverter held;
    ConversionCommands* commands = nullptr;
};

class HeldInFirstFile : public WindowBatchTest {
protected:
    HeldInFirstFile() : WindowBatchTest(1) {}
};
class HeldInThirdFile : public WindowBatchTest {
protected:
    HeldInThirdFile() : WindowBatchTest(3) {}
};

TEST_F(WindowBatchTest, BatchFillsBothListsInOrder)
{
    tree.File("b.torrent", TorrentBytes("beta"));
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File("sub/c.torrent", TorrentBytes("gamma"));
    tree.File(".hidden/d.torrent", TorrentBytes("delta"));
    MessageBox::SetNextAnswer();
    FolderBrowser::SetNextAnswer(Root(tree));

    QTest::mouseClick(window->BatchButton(), Qt::LeftButton);

    EXPECT_EQ(MessageBox::TakeAnsweredTexts(),
              QStringList{QStringLiteral("如果种子较多，或文件夹文件较多，搜索时间可能会减慢。请耐心等待一小会！")});
    EXPECT_EQ(FolderBrowser::LastTitle(),
              QStringLiteral("请选择BT文件搜在的磁盘或文件夹。软件会自动搜索并转换所有BT文件！"));
    EXPECT_SOON(!commands->BatchRunning());
    ListView* files = window->FileList();
    ListView* links = window->LinkList();
    ASSERT_EQ(files->RowCount(), 3);
    ASSERT_EQ(links->RowCount(), 3);
    const char* relative[] = {"a.torrent", "b.torrent", "sub/c.torrent"};
    const char* names[] = {"alpha", "beta", "gamma"};
    const char* hashes[] = {"cb8556ff088c9ac4130448ec9c9dcf017e864b04", "5c8195fb5b9a6ad63c6e80a0607e9c0fb2b66d89",
                            "27e47947bd59e5eac82d27f50995fd71b6cfc615"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(files->GetCell(row, 0), Path(tree, relative[row]));
        EXPECT_EQ(links->GetCell(row, 0), Path(tree, relative[row]));
        EXPECT_EQ(links->GetCell(row, 1), QString::fromLatin1(names[row]));
        EXPECT_EQ(links->GetCell(row, 2), QStringLiteral("magnet:?xt=urn:btih:") + QString::fromLatin1(hashes[row]));
    }
    EXPECT_EQ(window->FolderLabel()->text(), kFinished);
    EXPECT_EQ(window->FileLabel()->text(), kFinished);
    EXPECT_EQ(window->BatchButton()->text(), QStringLiteral("批量转换"));
    EXPECT_TRUE(window->SingleButton()->isEnabled());
}

TEST_F(WindowBatchTest, SingleConversionReplacesTheBatchsRows)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File("b.torrent", TorrentBytes("beta"));
    StartBatch();
    EXPECT_SOON(!commands->BatchRunning());
    ASSERT_EQ(window->LinkList()->RowCount(), 2);

    window->FileDialog()->SetNextAnswer(Path(tree, "b.torrent"));
    QTest::mouseClick(window->SingleButton(), Qt::LeftButton);

    EXPECT_EQ(window->FileDialog()->LastShownFilter(), QStringLiteral("种子文件(*.torrent)|*.torrent"));
    ASSERT_EQ(window->FileList()->RowCount(), 1);
    ASSERT_EQ(window->LinkList()->RowCount(), 1);
    EXPECT_EQ(window->LinkList()->GetCell(0, 1), QStringLiteral("beta"));
    EXPECT_SOON(window->SummaryLabel()->text() == QStringLiteral("共 1 个文件：成功 1 个，失败 0 个，重复 0 个"));

    window->FileDialog()->SetNextAnswer(std::nullopt);  // cancelled
    QTest::mouseClick(window->SingleButton(), Qt::LeftButton);
    EXPECT_EQ(window->FileList()->RowCount(), 0);
    EXPECT_EQ(window->LinkList()->RowCount(), 0);
    EXPECT_EQ(window->SummaryLabel()->text(), QString());
}

// While the third file is in hand, the rows of the first two are there and usable, the labels
// say where the batch is, and the buttons say what a click does now.
TEST_F(HeldInThirdFile, DuringABatchTheWindowIsLive)
{
    WriteFiles(5);
    StartBatch();
    held.WaitUntilInHand();

    EXPECT_EQ(window->BatchButton()->text(), QStringLiteral("停止"));
    EXPECT_FALSE(window->SingleButton()->isEnabled());
    EXPECT_NE(window->SingleButton()->CurrentTextColor(), QColor(Qt::white)) << "looks disabled";
    ListView* links = window->LinkList();
    EXPECT_SOON(links->RowCount() == 2);
    EXPECT_SOON(window->FileLabel()->text() == QStringLiteral("正在转换BT： ") + Path(tree, "f2.torrent"));
    EXPECT_SOON(window->SummaryLabel()->text() == QStringLiteral("共 2 个文件：成功 2 个，失败 0 个，重复 0 个"));
    QTest::mouseClick(links->viewport(), Qt::LeftButton, {}, links->visualRect(links->model()->index(1, 0)).center());
    EXPECT_EQ(links->SelectedRow(), 1);

    held.Release();
    EXPECT_SOON(!commands->BatchRunning());
    EXPECT_EQ(links->RowCount(), 5);
    EXPECT_EQ(window->FileLabel()->text(), kFinished);
    EXPECT_EQ(window->SummaryLabel()->text(), QStringLiteral("共 5 个文件：成功 5 个，失败 0 个，重复 0 个"));
}

// 停止 stops after the file in hand; the rows stay; a click on the disabled 超级按钮1 during
// the batch is not replayed after it.
TEST_F(HeldInThirdFile, AStopKeepsTheRowsAndNothingIsReplayed)
{
    WriteFiles(5);
    StartBatch();
    held.WaitUntilInHand();
    QTest::mouseClick(window->SingleButton(), Qt::LeftButton);  // disabled: nothing
    QTest::mouseClick(window->BatchButton(), Qt::LeftButton);   // 停止
    held.Release();

    EXPECT_SOON(!commands->BatchRunning());
    ModalWatcher watcher;  // any box or dialog that would still come
    QCoreApplication::processEvents();
    EXPECT_EQ(window->LinkList()->RowCount(), 3);  // the file in hand was finished
    EXPECT_EQ(window->FileList()->RowCount(), 3);
    EXPECT_EQ(window->FileLabel()->text(), kStopped);
    EXPECT_EQ(window->BatchButton()->text(), QStringLiteral("批量转换"));
    EXPECT_TRUE(window->SingleButton()->isEnabled());
    EXPECT_TRUE(window->FileDialog()->LastShownFilter().isEmpty()) << "the click was replayed";
    EXPECT_TRUE(MessageBox::TakeAnsweredTexts().isEmpty());
    EXPECT_EQ(watcher.Seen(), 0);
}

TEST_F(HeldInFirstFile, EscStopsABatchAndClosesTheWindowWithoutOne)
{
    WriteFiles(3);
    StartBatch();
    held.WaitUntilInHand();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(endRequests, 0);
    EXPECT_TRUE(window->isVisible());
    held.Release();
    EXPECT_SOON(!commands->BatchRunning());
    EXPECT_EQ(window->LinkList()->RowCount(), 1);
    EXPECT_EQ(window->FileLabel()->text(), kStopped);

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(endRequests, 1);
}

// The close comes through the window system's path (QWindow::close hands it to the platform,
// which delivers it as the window system would) while the worker is busy with a file: the
// window answers at once, and the batch stops after that file.
TEST_F(HeldInFirstFile, TheWindowSystemsCloseIsAnsweredWhileAFileIsInHand)
{
    WriteFiles(3);
    StartBatch();
    held.WaitUntilInHand();
    window->windowHandle()->close();
    EXPECT_EQ(endRequests, 1);
    EXPECT_TRUE(commands->BatchRunning()) << "the tool ends now, without waiting for the file";
    held.Release();
    EXPECT_SOON(!commands->BatchRunning());
    EXPECT_LE(window->LinkList()->RowCount(), 1);
}

TEST_F(WindowBatchTest, PathsAndDroppedFilesConvertAsOneBatch)
{
    tree.File("any-name.bin", TorrentBytes("alpha"));
    tree.File("folder/b.torrent", TorrentBytes("beta"));
    const std::string gbkName = "\xbc\xcd\xc2\xbc\xc6\xac.torrent";  // 纪录片.torrent in GBK
    tree.File(gbkName, TorrentBytes("gamma"));

    commands->ConvertPaths({tree.Path("folder"), tree.Path("any-name.bin")});  // as `btmagnet PATH...`
    EXPECT_SOON(!commands->BatchRunning());
    ListView* links = window->LinkList();
    ASSERT_EQ(links->RowCount(), 2);
    EXPECT_EQ(links->GetCell(0, 1), QStringLiteral("beta"));
    EXPECT_EQ(links->GetCell(1, 1), QStringLiteral("alpha"));
    EXPECT_EQ(window->FolderLabel()->text(), kFinished);
    EXPECT_EQ(window->FileLabel()->text(), QStringLiteral("正在转换BT： ") + Path(tree, "any-name.bin"));

    // A drop from a file manager: text/uri-list with the GBK name's bytes percent-encoded.
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 QByteArray("file://") + QByteArray::fromStdString(tree.Path(gbkName)).toPercentEncoding("/") +
                     "\r\nfile://" + QByteArray::fromStdString(tree.Path("any-name.bin")) + "\r\n");
    const QPoint centre = window->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_SOON(!commands->BatchRunning());
    ASSERT_EQ(links->RowCount(), 2);
    EXPECT_EQ(links->GetCell(0, 0), Root(tree) + QStringLiteral("/纪录片.torrent"));
    EXPECT_EQ(links->GetCell(0, 1), QStringLiteral("gamma"));
    EXPECT_EQ(links->GetCell(1, 1), QStringLiteral("alpha"));

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/x.torrent"))});
    QDragEnterEvent remoteEnter(centre, Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &remoteEnter);
    EXPECT_FALSE(remoteEnter.isAccepted()) << "only local files are taken";
}

// Archives dropped from a file manager: a row per .torrent member, ARCHIVE!/MEMBER, and a row of
// its own for an archive cut short; the summary counts members as files.
TEST_F(WindowBatchTest, DroppedArchivesGiveARowPerTorrentMember)
{
    tree.File("pack.zip", *ArchiveBytes("zip", "none",
                                        {{"a.torrent", TorrentBytes("alpha")},
                                         {"notes.txt", TorrentBytes("gamma")},
                                         {"bad.torrent", "not bencode"}}));
    const std::string tar =
        *ArchiveBytes("ustar", "none", {{"b.torrent", TorrentBytes("beta")}, {"c.torrent", TorrentBytes("gamma")}});
    tree.File("cut.tar", tar.substr(0, 512 * 3 + 20));  // cut short inside its second member
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path(tree, "pack.zip")), QUrl::fromLocalFile(Path(tree, "cut.tar"))});
    const QPoint centre = window->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_SOON(!commands->BatchRunning());

    ListView* links = window->LinkList();
    const QStringList paths = {Path(tree, "pack.zip") + QStringLiteral("!/a.torrent"),
                               Path(tree, "pack.zip") + QStringLiteral("!/bad.torrent"),
                               Path(tree, "cut.tar") + QStringLiteral("!/b.torrent"), Path(tree, "cut.tar")};
    const QStringList names = {QStringLiteral("alpha"), QString(), QStringLiteral("beta"), QString()};
    ASSERT_EQ(links->RowCount(), paths.size());
    for (int row = 0; row < links->RowCount(); ++row) {
        EXPECT_EQ(links->GetCell(row, 0), paths[row]) << row;
        EXPECT_EQ(window->FileList()->GetCell(row, 0), paths[row]) << row;
        EXPECT_EQ(links->GetCell(row, 1), names[row]) << row;
    }
    EXPECT_EQ(window->SummaryLabel()->text(), QStringLiteral("共 4 个文件：成功 2 个，失败 2 个，重复 0 个"));
}

}  // namespace
