// The rows the conversion commands give through the real window, headless: how paths read, and
// what the rows of a file that did not load say.
#include <gtest/gtest.h>

#include "app/toolkit/caption_button.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/list_view.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "tests/app/qt_test_support.h"
#include "tests/walk/temp_tree.h"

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

}  // namespace
