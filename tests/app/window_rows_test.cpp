// The rows the conversion commands give through the real window, headless: how paths read, and
// what the rows say of their files (failed, copies, private, warnings).
#include <gtest/gtest.h>

#include "app/lists/list_view.h"
#include "app/rows/row_texts.h"
#include "app/toolkit/caption_button.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "tests/app/qt_test_support.h"
#include "tests/walk/temp_tree.h"

#include <QTextDocument>

namespace {

class WindowRowsTest : public ShownWindow {
protected:
    void SetUp() override
    {
        ShownWindow::SetUp();
        new ConversionCommands(window);  // a child of the window
    }
    QString Root() const { return PathFromBytes(QByteArray::fromStdString(tree.Root())); }

    TempTree tree;
};

// A file named in GBK shows its Chinese name in both lists; a file that does not load says
// why in the tooltips of its two rows; the full link is the row's, from the same load.
TEST_F(WindowRowsTest, ShowGbkPathsAndWhyAFileDidNotLoad)
{
    const std::string gbkName = "\xbc\xcd\xc2\xbc\xc6\xac.torrent";  // 纪录片.torrent in GBK
    tree.File("bad.torrent", "not bencode");
    tree.File(gbkName, TorrentBytes("alpha"));
    MessageBox::SetNextAnswer();
    FolderBrowser::SetNextAnswer(Root());

    QTest::mouseClick(window->BatchButton(), Qt::LeftButton);

    ListView* files = window->FileList();
    ListView* links = window->LinkList();
    EXPECT_SOON(links->RowCount() == 2 && window->FileLabel()->text() == QStringLiteral("正在转换BT： 结束"));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts().size(), 1);                  // the warning before the browser
    const QString shownPath = Root() + QStringLiteral("/纪录片.torrent");  // names sort by bytes
    EXPECT_EQ(files->GetCell(1, 0), shownPath);
    EXPECT_EQ(links->GetCell(1, 0), shownPath);
    const QString link = QStringLiteral("magnet:?xt=urn:btih:cb8556ff088c9ac4130448ec9c9dcf017e864b04");
    EXPECT_EQ(links->GetCell(1, 2), link);
    EXPECT_EQ(links->FullLink(1), link + QStringLiteral("&dn=alpha&xl=1"));

    EXPECT_EQ(window->SummaryLabel()->text(), QStringLiteral("共 2 个文件：成功 1 个，失败 1 个，重复 0 个"));
    const QString why = QStringLiteral("文件不是种子文件的编码格式（B编码），解码停在第 0 字节。");
    EXPECT_EQ(links->GetCell(0, 2), QStringLiteral("magnet:?xt=urn:btih:"));
    EXPECT_EQ(links->FullLink(0), QStringLiteral("magnet:?xt=urn:btih:"));
    for (ListView* list : {files, links}) {
        EXPECT_TRUE(list->model()->index(0, 0).data(Qt::ToolTipRole).toString().contains(why));
        EXPECT_FALSE(list->model()->index(1, 0).data(Qt::ToolTipRole).toString().contains(why));
    }
}

// A link cell's tooltip as the user reads it: what the row is, one line each, then the link.
QString ToolTipText(ListView* list, int row, int column)
{
    QTextDocument document;
    document.setHtml(list->model()->index(row, column).data(Qt::ToolTipRole).toString());
    return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// Rows of every kind through a real batch; each link's tooltip says what its row is before the
// link, made from what the row keeps.
TEST_F(WindowRowsTest, ALinksTooltipSaysWhatItsRowIs)
{
    const std::string pieces = "12:piece lengthi16384e6:pieces20:" + std::string(20, 'x');
    const std::string privateBytes = "d4:infod6:lengthi1e4:name7:private" + pieces + "7:privatei1eee";
    const std::string cut = TorrentBytes("cut");
    struct Case {
        std::string file;
        std::string bytes;
        std::string notes;  // the lines before the link
    };
    const Case cases[] = {
        {"a.torrent", TorrentBytes("alpha"), ""},
        {"b copy.torrent", TorrentBytes("alpha"), "重复：与第 1 行的链接相同"},
        {"c private.torrent", privateBytes, "私有种子：只能通过它自己的 tracker 下载"},
        {"d private copy.torrent", privateBytes, "重复：与第 3 行的链接相同\n私有种子：只能通过它自己的 tracker 下载"},
        {"e passkey.torrent",
         "d8:announce42:http://tracker.example/announce?passkey=ab4:infod6:lengthi1e4:name7:passkey" + pieces + "ee",
         "注意：Tracker 地址中含有个人密钥（passkey 等），请不要把完整链接分享给他人。"},
        // Keys out of order: clients that hash the bytes as they stand see another torrent.
        {"f unsorted.torrent", "d4:infod4:name1:n6:lengthi1e" + pieces + "ee",
         "注意：此种子的 info 字典不是规范编码；按原始字节计算哈希的客户端把它识别为 "
         "a9a6a7a39e3adeaa1aa6a35c1550f8c846a5a860。"},
        {"g cut.torrent", cut.substr(0, cut.size() - 1),
         "注意：文件在一个未写完的值中结束，可能不完整（下载未完成或仍在写入），此链接可能不指向任何种子。"},
        {"h failed.torrent", "not bencode", "文件不是种子文件的编码格式（B编码），解码停在第 0 字节。"},
        // A client's stub of a magnet link: a loaded row, whose link is the stub's hash.
        {"i stub.torrent", "d11:magnet-infod12:display-name4:stub9:info_hash20:" + std::string(20, 'A') + "ee",
         "注意：此文件不含种子的元数据，只有磁力链接的哈希（在元数据下载完成之前保存的文件）。"},
    };
    for (const Case& c : cases)
        tree.File(c.file, c.bytes);
    MessageBox::SetNextAnswer();
    FolderBrowser::SetNextAnswer(Root());

    QTest::mouseClick(window->BatchButton(), Qt::LeftButton);

    ListView* links = window->LinkList();
    EXPECT_SOON(links->RowCount() == int(std::size(cases)) &&
                window->FileLabel()->text() == QStringLiteral("正在转换BT： 结束"));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts().size(), 1);  // the warning before the browser
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].file);
        const QString link = links->GetCell(row, 2);
        const QString notes = QString::fromStdString(cases[row].notes);
        EXPECT_EQ(ToolTipText(links, row, 2), notes.isEmpty() ? link : notes + QLatin1Char('\n') + link);
        // The other cells say their text first, as before, and only why the file is not clean.
        EXPECT_TRUE(ToolTipText(links, row, 1).startsWith(links->GetCell(row, 1)));
        EXPECT_FALSE(ToolTipText(links, row, 1).contains(QStringLiteral("重复")));
    }
    EXPECT_EQ(links->GetCell(8, 1), QStringLiteral("stub"));
    // The stub counts as loaded: in the summary, in the valid links (the copy and the .txt
    // export), and for the QR code and the desktop's program, which go by the failed flag. The
    // file cut short counts as failed, as in btmagnet-cli's summary: its link may name nothing.
    EXPECT_EQ(window->SummaryLabel()->text(), QStringLiteral("共 9 个文件：成功 7 个，失败 2 个，重复 2 个"));
    // A failed row, whether it shows a link (cut short) or the bare prefix, is in dark red; the
    // others in the list's own colour.
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const QVariant colour = links->model()->index(row, 2).data(Qt::ForegroundRole);
        EXPECT_EQ(colour.isValid(), row == 6 || row == 7) << cases[row].file;
        if (colour.isValid()) {
            EXPECT_EQ(colour.value<QColor>(), QColor(0xB0, 0x20, 0x20));
        }
    }
    const QString stubLink = QStringLiteral("magnet:?xt=urn:btih:") + QStringLiteral("41").repeated(20);
    EXPECT_EQ(links->GetCell(8, 2), stubLink);
    EXPECT_FALSE(links->Rows().Details(8).failed);
    EXPECT_NE(CollectValidLinks(links->Rows(), "\n").text.find(stubLink.toStdString() + "\n"), std::string::npos);
}

}  // namespace
