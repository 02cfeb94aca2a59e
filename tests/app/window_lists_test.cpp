// The two result lists, the popup menu of the lower one, and the copy commands.

#include "app/lists/list_view.h"
#include "app/toolkit/clipboard.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/popup_menu.h"
#include "app/toolkit/text_codec.h"
#include "app/window/main_window.h"
#include "tests/app/qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

namespace {

// The text every successful copy message starts with; answered texts are compared against it
// whole, while the real message box shows a single newline where it has CR LF.
const QString kCopied = QStringLiteral("链接复制成功！右键点击粘贴到需要的位置\r\n");

QString Link(int n)
{
    // Pads n in hexadecimal to forty digits with zeros, so every row gets a distinct link of the
    // same length; for example, Link(10) ends in thirty-nine zeros and then "a".
    return QStringLiteral("magnet:?xt=urn:btih:%1").arg(n, 40, 16, QLatin1Char('0'));
}

// Each test starts from a shown main window with both lists found by their control names. The
// clipboard is not busy and holds "before", so any test can tell whether a command wrote to it.
class Lists : public ShownWindow {
protected:
    void SetUp() override
    {
        ShownWindow::SetUp();
        upper = Control<ListView>("超级列表框1");
        lower = Control<ListView>("超级列表框2");
        // Clears a busy flag that an earlier test may have left set; while the flag is set, copy
        // commands end without writing or showing a message.
        SetClipboardBusyForTest(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // Adds count rows to each list so that row numbers line up between them. Row i of the upper
    // list holds "/t/i.torrent". Row i of the lower list holds the same path, then "name i", then
    // Link(i).
    void AddRows(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = QStringLiteral("/t/%1.torrent").arg(i);
            upper->SetCell(upper->AppendRow(), 0, path);
            const int row = lower->AppendRow();
            lower->SetCell(row, 0, path);
            lower->SetCell(row, 1, QStringLiteral("name %1").arg(i));
            lower->SetCell(row, 2, Link(i));
        }
        QApplication::processEvents();  // new rows reach the view at the next round of events
    }
    // Gives the centre of a cell in viewport coordinates, which are the coordinates that clicks on
    // viewport() use. The row must already have reached the view, or the rectangle is empty.
    QPoint CellCentre(ListView* list, int row, int column) const
    {
        return list->visualRect(list->model()->index(row, column)).center();
    }
    // Moves the cursor before clicking because the menu opens beside the pointer. Events are
    // processed afterwards, so any menu has opened and closed by the time this returns.
    void RightClick(QWidget* where, QPoint at)
    {
        QCursor::setPos(where->mapToGlobal(at));  // where the menu looks for the pointer
        QTest::mouseClick(where, Qt::RightButton, {}, at);
        QApplication::processEvents();
    }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }

    ListView* upper = nullptr;
    ListView* lower = nullptr;
};

// Checks each column's title and starting width, each list's selection rules, and that a cell is
// plain read-only text.
TEST_F(Lists, HaveTheirColumnsAndSettings)
{
    struct Column {
        ListView* list;
        int index;
        const char* title;
        int width;
    };
    const Column columns[] = {
        {upper, 0, "本地BT文件位置", 650},
        {lower, 0, "种子位置", 100},
        {lower, 1, "名称", 100},
        {lower, 2, "磁力链接地址", 570},
    };
    for (const Column& c : columns) {
        EXPECT_EQ(c.list->model()->headerData(c.index, Qt::Horizontal).toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(c.list->header()->sectionSize(c.index), c.width) << c.title;
    }
    EXPECT_EQ(upper->model()->columnCount(), 1);
    EXPECT_EQ(lower->model()->columnCount(), 3);
    EXPECT_EQ(upper->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(lower->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(upper->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(lower->selectionMode(), QAbstractItemView::ExtendedSelection);  // several rows
    for (ListView* list : {upper, lower}) {
        EXPECT_FALSE(list->isSortingEnabled());
        EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(list->header()->isHidden());
        EXPECT_TRUE(list->verticalHeader()->isHidden());  // no row titles
        EXPECT_FALSE(list->showGrid());
        EXPECT_FALSE(list->wordWrap());  // a cell is one line
        EXPECT_FALSE(list->header()->sectionsMovable());
        EXPECT_EQ(list->SelectedRow(), -1);
    }
    // A cell is text alone: selectable, not editable, no check box, no image.
    AddRows(1);
    for (ListView* list : {upper, lower}) {
        const QModelIndex cell = list->model()->index(0, 0);
        // ItemNeverHasChildren is masked out, so only the enabled and selectable flags are
        // compared.
        EXPECT_EQ(list->model()->flags(cell) & ~Qt::ItemNeverHasChildren, Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        EXPECT_FALSE(cell.data(Qt::CheckStateRole).isValid());
        EXPECT_FALSE(cell.data(Qt::DecorationRole).isValid());
        EXPECT_EQ(cell.data().toString(), QStringLiteral("/t/0.torrent"));
    }
}

// Writes outside the existing rows or columns are ignored and reads outside them return an empty
// string. DeleteAllRows clears the selection and restarts row numbering at 0.
TEST_F(Lists, RowOperations)
{
    EXPECT_EQ(lower->AppendRow(), 0);
    EXPECT_EQ(lower->AppendRow(), 1);
    lower->SetCell(1, 2, Link(7));
    // Only rows 0 and 1 exist, and the list has three columns, so this write and the next change
    // nothing, as RowCount and the reads below show.
    lower->SetCell(2, 0, QStringLiteral("no such row"));
    lower->SetCell(0, 3, QStringLiteral("no such column"));
    EXPECT_EQ(lower->RowCount(), 2);
    EXPECT_EQ(lower->GetCell(1, 2), Link(7));
    EXPECT_EQ(lower->GetCell(0, 2), QString());
    EXPECT_EQ(lower->GetCell(2, 0), QString());  // one past the last row
    EXPECT_EQ(lower->GetCell(-1, 0), QString());
    // A 100000-character cell comes back whole through GetCell; what the cell shows may be
    // shorter, as AHugeMultiLineNameShowsOneCappedLine checks.
    const QString longText(100000, QLatin1Char('x'));
    lower->SetCell(0, 1, longText);
    EXPECT_EQ(lower->GetCell(0, 1), longText);

    // Lets the appended rows reach the view, so setCurrentIndex has a real index to select.
    QApplication::processEvents();
    lower->setCurrentIndex(lower->model()->index(1, 0));
    EXPECT_EQ(lower->SelectedRow(), 1);
    lower->DeleteAllRows();
    EXPECT_EQ(lower->RowCount(), 0);
    EXPECT_EQ(lower->SelectedRow(), -1);
    EXPECT_EQ(lower->AppendRow(), 0);
}

// The list's own calls see appended rows at once. The model the view shows grows only at
// ShowNewRows or at the next round of events, and cells set in between arrive with their rows.
TEST_F(Lists, NewRowsReachTheViewTogetherWithTheirCells)
{
    const QAbstractItemModel* shown = lower->model();
    lower->SetCell(lower->AppendRow(), 1, QStringLiteral("gone"));
    // Rows deleted before they were shown never appear, even after events run.
    lower->DeleteAllRows();  // before the view heard of the row
    QApplication::processEvents();
    EXPECT_EQ(shown->rowCount(), 0);

    lower->SetCell(lower->AppendRow(), 1, QStringLiteral("first"));
    // Pushes the pending rows into the view now, without waiting for a round of events.
    lower->ShowNewRows();
    EXPECT_EQ(shown->rowCount(), 1);
    // This row stays pending until processEvents below, while row 0, already shown, changes in the
    // view at once.
    lower->SetCell(lower->AppendRow(), 2, Link(1));
    lower->SetCell(0, 2, Link(0));  // a shown row changes at once
    EXPECT_EQ(shown->index(0, 2).data().toString(), Link(0));
    EXPECT_EQ(lower->RowCount(), 2);  // the list's own calls see every row at once
    EXPECT_EQ(lower->GetCell(1, 2), Link(1));
    QApplication::processEvents();
    ASSERT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(shown->index(0, 1).data().toString(), QStringLiteral("first"));
    EXPECT_EQ(shown->index(1, 2).data().toString(), Link(1));
    // Column 1 of the second row was never set, so the view shows it empty.
    EXPECT_EQ(shown->index(1, 1).data().toString(), QString());
}

// The region of a widget painted since the last Take.
class PaintedRegion final : public QObject {
public:
    // Installs itself as the widget's event filter, so every paint event passes through
    // eventFilter before the widget handles it.
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    // Returns the gathered region and resets it to empty, so the next Take sees only later paints.
    QRegion Take() { return std::exchange(painted_, {}); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the widget paint as usual; the filter only watches.
        return false;
    }

private:
    // The union of every paint region seen since the last Take.
    QRegion painted_;
};

// In each case, three rows are added after the list was filled or emptied and painted. The paint
// must cover the first new row exactly when that row lies inside the viewport. The vertical scroll
// bar must always reach the last row.
TEST_F(Lists, NewRowsArePaintedWhereTheyShowAndAlwaysReachTheScrollBar)
{
    AddRows(1);
    // The number of whole rows one viewport holds, taken from the first row's height;
    // KeysMoveThroughTheRowsAndScrollSideways checks that every row is equally high.
    const int perPage = lower->viewport()->height() / lower->rowHeight(0);
    // With perPage - 2 rows before, the first new row sits at index perPage - 2, inside the page;
    // this needs a positive count of rows before.
    ASSERT_GT(perPage, 2);
    const struct {
        const char* what;
        int before;       // rows shown before
        bool emptyFirst;  // the list emptied in the same round as the new rows came
        bool shows;       // the first new row lies inside the viewport
    } cases[] = {
        {"into an empty list", 0, false, true},
        {"below rows that leave room", perPage - 2, false, true},
        {"below a full page", perPage + 5, false, false},
        {"into a list emptied in the same round", perPage + 5, true, true},
    };
    // Watches the viewport, because rows are painted there rather than on the list widget itself.
    PaintedRegion painted(lower->viewport());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list, which also removes the row AddRows added.
        lower->DeleteAllRows();
        for (int i = 0; i < c.before; ++i)
            lower->SetCell(lower->AppendRow(), 2, Link(i));
        QApplication::processEvents();
        // Empties the list after its old rows were shown, in the same round as the new rows
        // arrive, so first below is 0 and the new rows land at the top.
        if (c.emptyFirst)
            lower->DeleteAllRows();
        (void)painted.Take();
        // For example, "below a full page" with perPage 10 means 15 rows before. The new rows are
        // then rows 15 to 17, outside the viewport, so no paint covers them.
        const int first = lower->RowCount();
        for (int i = first; i < first + 3; ++i)
            lower->SetCell(lower->AppendRow(), 2, Link(i));
        lower->ShowNewRows();
        QApplication::processEvents();
        const QRect firstNew = lower->visualRect(lower->model()->index(first, 2));
        EXPECT_EQ(painted.Take().contains(firstNew), c.shows);
        // The scroll bar counts in rows. For example, 18 rows with 10 per page give a maximum of
        // 8. A list that fits on one page gives 0.
        EXPECT_EQ(lower->verticalScrollBar()->maximum(), std::max(0, lower->RowCount() - perPage));
    }
}

// HoldNewRows(true) keeps appended rows out of the view across rounds of events until ShowNewRows
// is called. HoldNewRows(false) shows the pending rows at once and lets later rows appear at the
// next round again.
TEST_F(Lists, HeldNewRowsWaitForShowNewRowsOrTheirRelease)
{
    const QAbstractItemModel* shown = lower->model();
    const auto addRow = [this] {
        lower->SetCell(lower->AppendRow(), 2, Link(lower->RowCount()));
        QApplication::processEvents();
    };
    lower->HoldNewRows(true);
    addRow();
    EXPECT_EQ(shown->rowCount(), 0);
    EXPECT_EQ(lower->RowCount(), 1);
    lower->ShowNewRows();
    EXPECT_EQ(shown->rowCount(), 1);
    addRow();
    // The hold outlasts ShowNewRows, so this row stays pending.
    EXPECT_EQ(shown->rowCount(), 1);
    lower->HoldNewRows(false);
    // Releasing the hold shows the pending row without a round of events.
    EXPECT_EQ(shown->rowCount(), 2);
    addRow();
    EXPECT_EQ(shown->rowCount(), 3);
}

// Names decoded by TextFromBytes from UTF-8 or GBK bytes give the same text. Rows stay in the
// order they were added.
TEST_F(Lists, RowsKeepTheirOrderAndShowNamesInEitherEncoding)
{
    const QByteArray utf8("\xe7\xba\xaa\xe5\xbd\x95\xe7\x89\x87");  // 纪录片 in UTF-8
    const QByteArray gbk("\xbc\xcd\xc2\xbc\xc6\xac");               // 纪录片 in GBK
    for (const QByteArray& name : {QByteArray("zeta"), utf8, gbk, QByteArray("alpha")})
        lower->SetCell(lower->AppendRow(), 1, TextFromBytes(name));
    EXPECT_EQ(lower->GetCell(0, 1), QStringLiteral("zeta"));
    EXPECT_EQ(lower->GetCell(1, 1), QStringLiteral("纪录片"));
    EXPECT_EQ(lower->GetCell(2, 1), QStringLiteral("纪录片"));
    EXPECT_EQ(lower->GetCell(3, 1), QStringLiteral("alpha"));
    // The first column is 100 pixels wide, so x 150 lies in the header of the second column.
    QTest::mouseClick(lower->header()->viewport(), Qt::LeftButton, {},
                      QPoint(150, lower->header()->height() / 2));  // headers do not sort
    EXPECT_EQ(lower->GetCell(0, 1), QStringLiteral("zeta"));
}

// Two columns of 100 pixels come first, so x 400 lies in the wide link column. Neither the click
// nor Down scrolls sideways to bring that cell into view.
TEST_F(Lists, ClickInTheLinkColumnSelectsTheRowWithoutScrollingSideways)
{
    AddRows(3);
    QTest::mouseClick(lower->viewport(), Qt::LeftButton, {}, {400, CellCentre(lower, 1, 2).y()});
    EXPECT_EQ(lower->SelectedRow(), 1);
    EXPECT_EQ(lower->horizontalScrollBar()->value(), 0);
    QTest::keyClick(lower, Qt::Key_Down);
    EXPECT_EQ(lower->SelectedRow(), 2);
    EXPECT_EQ(lower->horizontalScrollBar()->value(), 0);
}

// The keys of a report list: Up and Down, Page Up and Page Down by what the list shows, Home and
// End to the ends; Left and Right scroll sideways in the lower list, whose rows are selected
// whole; Tab goes on to the next control.
TEST_F(Lists, KeysMoveThroughTheRowsAndScrollSideways)
{
    // Forty rows fill more than a page, so Page Down and End have room to move.
    AddRows(40);
    lower->setFocus();
    // Selects row 0, so the keys start from a known row.
    QTest::mouseClick(lower->viewport(), Qt::LeftButton, {}, CellCentre(lower, 0, 0));
    const int shown = lower->viewport()->height() / lower->rowHeight(0);  // rows wholly in view
    struct Step {
        Qt::Key key;
        int row;          // selected after the key
        bool scrolledIn;  // the link column's end is in view
    };
    // Right scrolls to the far end without moving the selection, and Left scrolls back; every
    // later key only moves rows and stays at the left. For example, Page Down from row 0 with 12
    // rows in view selects row 12.
    const Step steps[] = {
        {Qt::Key_Right, 0, true}, {Qt::Key_Left, 0, false},         {Qt::Key_End, 39, false},
        {Qt::Key_Home, 0, false}, {Qt::Key_PageDown, shown, false}, {Qt::Key_PageUp, 0, false},
        {Qt::Key_Down, 1, false},
    };
    for (const Step& step : steps) {
        QTest::keyClick(lower, step.key);
        SCOPED_TRACE(step.key);
        // Exactly one row is selected after each key, even though the lower list allows several.
        EXPECT_EQ(lower->SelectedRows(), std::vector<int>{step.row});
        EXPECT_EQ(lower->horizontalScrollBar()->value() == lower->horizontalScrollBar()->maximum(), step.scrolledIn);
    }
    // With no sideways range, value would always equal maximum, and the Left step would fail for
    // the wrong reason; this confirms the range exists.
    EXPECT_GT(lower->horizontalScrollBar()->maximum(), 0);
    QTest::keyClick(lower, Qt::Key_Tab);
    // Tab moves focus to another control rather than through the list.
    EXPECT_FALSE(lower->hasFocus());

    // Every row is as high as the first: one line of the list's font.
    for (int row : {1, 20, 39})
        EXPECT_EQ(lower->rowHeight(row), lower->rowHeight(0));
    // Each row is at least one line of the list's font high and less than two lines.
    EXPECT_GE(lower->rowHeight(0), lower->fontMetrics().height());
    EXPECT_LT(lower->rowHeight(0), 2 * lower->fontMetrics().height());
}

// The menu opens only over a row of the lower list. Empty space, the upper list, the header and an
// emptied list open nothing.
TEST_F(Lists, MenuOpensOnlyOnASelectedRowOfTheLowerList)
{
    ModalWatcher popups;
    RightClick(lower->viewport(), {50, 50});  // empty list
    AddRows(3);
    // y 120 lies below the three rows, so this click selects nothing and opens no menu.
    RightClick(lower->viewport(), {50, 120});  // below the rows: nothing selected
    EXPECT_EQ(lower->SelectedRow(), -1);
    RightClick(upper->viewport(), CellCentre(upper, 1, 0));  // the upper list has no menu
    EXPECT_EQ(popups.Seen(), 0);

    // The right click first selects the row under it and then opens the menu on that selection.
    RightClick(lower->viewport(), CellCentre(lower, 2, 1));  // selects the row, then opens it
    EXPECT_EQ(lower->SelectedRow(), 2);
    EXPECT_EQ(popups.Seen(), 1);

    RightClick(lower->header()->viewport(), {50, lower->header()->height() / 2});
    EXPECT_EQ(popups.Seen(), 1);  // a header has no menu
    lower->DeleteAllRows();
    RightClick(lower->viewport(), {50, 50});
    EXPECT_EQ(popups.Seen(), 1);
}

// Checks where the menu opens and the order of its items. It also checks that the item chosen with
// the right button runs its command once the menu has closed.
TEST_F(Lists, MenuOpensBesideThePointerAndRunsTheChosenItemAfterClosing)
{
    AddRows(3);
    QPoint menuAt;
    QStringList items;
    ModalWatcher chooser([&](QWidget* open) {
        auto* menu = qobject_cast<QMenu*>(open);
        ASSERT_NE(menu, nullptr);
        // The position is read while the menu is still open.
        menuAt = menu->pos();
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("--") : action->text());
        // The second item, chosen with the right button.
        QAction* all = menu->actions().value(1);
        ASSERT_NE(all, nullptr);
        QTest::mouseClick(menu, Qt::RightButton, {}, menu->actionGeometry(all).center());
    });
    // Arms an answer for the next message box, so the copy's confirmation is recorded for
    // TakeAnsweredTexts instead of opening a real box.
    MessageBox::SetNextAnswer();
    const QPoint at = CellCentre(lower, 0, 0);
    RightClick(lower->viewport(), at);
    // The menu's top-left corner sits 3 pixels right of and 3 pixels below the pointer's global
    // position.
    EXPECT_EQ(menuAt, lower->viewport()->mapToGlobal(at) + QPoint(3, 3));
    EXPECT_EQ(items, (QStringList{QStringLiteral("复制当前链接"), QStringLiteral("复制全部链接"), QStringLiteral("--"),
                                  QStringLiteral("复制当前完整链接"), QStringLiteral("复制全部完整链接"),
                                  QStringLiteral("--"), QStringLiteral("复制有效链接（去重）"),
                                  QStringLiteral("导出列表…"), QStringLiteral("显示二维码"),
                                  QStringLiteral("用默认程序打开"), QStringLiteral("--"), QStringLiteral("查找…")}));
    // Item 1 copies every link, each followed by CR LF.
    EXPECT_EQ(Clipboard(),
              Link(0) + QStringLiteral("\r\n") + Link(1) + QStringLiteral("\r\n") + Link(2) + QStringLiteral("\r\n"));
    // The count message follows kCopied; there are two spaces between the count and the final
    // character.
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + QStringLiteral("本次共复制链接 3  条")});
}

// Copies only the link cell of the selected row, with no CR LF, and the message ends with that
// link.
TEST_F(Lists, CopyCurrentLinkCopiesTheCellAlone)
{
    AddRows(3);
    lower->setCurrentIndex(lower->model()->index(1, 0));
    MessageBox::SetNextAnswer();
    window->CopyCurrentLink();
    EXPECT_EQ(Clipboard(), Link(1));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + Link(1)});
}

// Adds one CR LF per row, empty links included. The count is of rows rather than non-empty links,
// so the second copy reports 3.
TEST_F(Lists, CopyAllLinksEndsEveryLinkWithCrLfAndCountsThem)
{
    AddRows(1);
    lower->setCurrentIndex(lower->model()->index(0, 0));
    MessageBox::SetNextAnswer();
    window->CopyAllLinks();
    EXPECT_EQ(Clipboard(), Link(0) + QStringLiteral("\r\n"));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + QStringLiteral("本次共复制链接 1  条")});

    lower->SetCell(lower->AppendRow(), 2, QString());  // an empty link adds only CR LF
    lower->SetCell(lower->AppendRow(), 2, QStringLiteral("magnet:?xt=urn:btih:"));
    MessageBox::SetNextAnswer();
    window->CopyAllLinks();
    EXPECT_EQ(Clipboard(), Link(0) + QStringLiteral("\r\n\r\nmagnet:?xt=urn:btih:\r\n"));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + QStringLiteral("本次共复制链接 3  条")});
}

// With rows present but none selected, neither command touches the clipboard or shows a message.
TEST_F(Lists, CopyCommandsDoNothingWithoutASelection)
{
    AddRows(2);
    window->CopyCurrentLink();
    window->CopyAllLinks();
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
    EXPECT_TRUE(MessageBox::TakeAnsweredTexts().isEmpty());
}

TEST_F(Lists, CopyCommandsEndSilentlyWhenTheClipboardIsBusy)
{
    AddRows(2);
    lower->setCurrentIndex(lower->model()->index(0, 0));
    // While the clipboard reports busy, both commands end with no write and no message.
    SetClipboardBusyForTest(true);
    window->CopyCurrentLink();
    window->CopyAllLinks();
    SetClipboardBusyForTest(false);
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
    EXPECT_TRUE(MessageBox::TakeAnsweredTexts().isEmpty());
}

// Without SetNextAnswer a real QMessageBox opens. The watcher reads it and clicks its only button,
// which ends its modal loop.
TEST_F(Lists, RealMessageBoxShowsTheTextWithItsCaptionAndOneButton)
{
    AddRows(1);
    lower->setCurrentIndex(lower->model()->index(0, 0));
    QString caption, text;
    int buttons = 0;
    bool ownerless = false;
    ModalWatcher reader([&](QWidget* open) {
        auto* box = qobject_cast<QMessageBox*>(open);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        buttons = int(box->buttons().size());
        // Ownerless means the box has no parent widget and is application modal, so it blocks
        // every window.
        ownerless = box->parentWidget() == nullptr && box->windowModality() == Qt::ApplicationModal;
        box->buttons().constFirst()->click();
    });
    window->CopyCurrentLink();
    EXPECT_EQ(reader.Seen(), 1);
    EXPECT_EQ(caption, QStringLiteral("信息："));
    // The box shows a plain newline where kCopied has CR LF.
    EXPECT_EQ(text, QStringLiteral("链接复制成功！右键点击粘贴到需要的位置\n") + Link(0));
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(ownerless);
}

}  // namespace

namespace {

// Appends query parameters to Link(n), with n placed in the name part, so each row's full link
// differs from its short link and from every other row's.
QString FullLink(int n)
{
    return Link(n) + QStringLiteral("&dn=%E4%B8%AD%20%1&tr=udp%3A%2F%2Ft.example%3A80").arg(n);
}

// Gives each lower-list row a full link through SetRowDetails and chooses menu items with the left
// button.
class FullLinks : public Lists {
protected:
    void AddRowsWithFullLinks(int count)
    {
        AddRows(count);
        for (int row = 0; row < count; ++row)
            lower->SetRowDetails(row, {FullLink(row).toStdString(), {}});
    }
    // Opens the menu on `row` and chooses its item `item` (counting the separator).
    void Choose(int row, int item)
    {
        // The callback runs once the menu is open and clicks the item; the chosen command runs
        // after the menu closes.
        ModalWatcher chooser([&](QWidget* open) {
            auto* menu = qobject_cast<QMenu*>(open);
            ASSERT_NE(menu, nullptr);
            QAction* action = menu->actions().value(item);
            ASSERT_NE(action, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        // Each item chosen here shows a message, so one answer is armed per choice.
        MessageBox::SetNextAnswer();
        // Clicks column 1 of the row, so the press lands inside that row and selects it.
        RightClick(lower->viewport(), CellCentre(lower, row, 1));
    }
};

// The four items of the menu, chosen there: what reaches the clipboard, byte for byte, and
// what the message says.
TEST_F(FullLinks, EachMenuItemCopiesItsLinksWithItsMessage)
{
    AddRowsWithFullLinks(3);
    const QByteArray crlf("\r\n");
    struct Case {
        int item;
        QByteArray clipboard;
        QString message;
    };
    // Item 2 is a separator, so the four copy items are 0, 1, 3 and 4.
    const Case cases[] = {
        {0, Link(1).toUtf8(), kCopied + Link(1)},
        {1, Link(0).toUtf8() + crlf + Link(1).toUtf8() + crlf + Link(2).toUtf8() + crlf,
         kCopied + QStringLiteral("本次共复制链接 3  条")},
        {3, FullLink(1).toUtf8(), kCopied + FullLink(1)},
        {4, FullLink(0).toUtf8() + crlf + FullLink(1).toUtf8() + crlf + FullLink(2).toUtf8() + crlf,
         kCopied + QStringLiteral("本次共复制链接 3  条")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Resets the clipboard, so each case proves its own write.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        Choose(1, c.item);
        // Compared as UTF-8 bytes, so every byte of the copied text counts.
        EXPECT_EQ(Clipboard().toUtf8(), c.clipboard);
        EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{c.message});
    }
}

// A full link with forty trackers has no space to wrap at: the box breaks it anyway and stays
// narrower than the screen, and its text is still the whole link.
TEST_F(FullLinks, TheRealMessageBoxShowsALongFullLinkWhole)
{
    AddRows(1);
    QString longLink = Link(0);
    // Forty tracker parameters give a link with no space anywhere to wrap at.
    for (int i = 0; i < 40; ++i)
        longLink += QStringLiteral("&tr=http%3A%2F%2Ftracker%1.example.org%3A6969%2Fannounce").arg(i);
    lower->SetRowDetails(0, {longLink.toStdString(), {}});
    lower->setCurrentIndex(lower->model()->index(0, 0));
    QString text;
    int width = 0, screenWidth = 0;
    ModalWatcher reader([&](QWidget* open) {
        auto* box = qobject_cast<QMessageBox*>(open);
        ASSERT_NE(box, nullptr);
        text = box->text();
        width = box->width();
        screenWidth = box->screen()->availableGeometry().width();
        box->buttons().constFirst()->click();
    });
    window->CopyCurrentFullLink();
    EXPECT_EQ(reader.Seen(), 1);
    EXPECT_EQ(Clipboard(), longLink);
    EXPECT_LT(width, screenWidth);
    // Removes the zero-width spaces (U+200B) the box may insert as break points, so the check
    // allows only those to have been added.
    EXPECT_EQ(text.remove(QChar(0x200B)), QStringLiteral("链接复制成功！右键点击粘贴到需要的位置\n") + longLink);
}

TEST_F(FullLinks, FullLinkCommandsFollowTheRulesOfTheOthers)
{
    AddRowsWithFullLinks(2);
    // Rows exist but none is selected.
    window->CopyCurrentFullLink();  // nothing selected: nothing happens
    window->CopyAllFullLinks();
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));

    lower->setCurrentIndex(lower->model()->index(0, 0));
    SetClipboardBusyForTest(true);
    window->CopyCurrentFullLink();
    window->CopyAllFullLinks();
    SetClipboardBusyForTest(false);
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
    EXPECT_TRUE(MessageBox::TakeAnsweredTexts().isEmpty());

    // A row without a full link adds only CR LF.
    lower->AppendRow();
    MessageBox::SetNextAnswer();
    window->CopyAllFullLinks();
    EXPECT_EQ(Clipboard(), FullLink(0) + QStringLiteral("\r\n") + FullLink(1) + QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(MessageBox::TakeAnsweredTexts(), QStringList{kCopied + QStringLiteral("本次共复制链接 3  条")});
}

class Cells : public Lists {
protected:
    // The tooltip Qt shows over a cell.
    QString ToolTipOver(ListView* list, int row, int column)
    {
        // Hides any tooltip left from an earlier call, so isVisible reflects this event alone.
        QToolTip::hideText();
        const QPoint at = CellCentre(list, row, column);
        // Sends the tooltip help event that hovering would send, directly to the viewport at the
        // cell centre.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // Returns the display text the model hands to the view, which may be shortened; GetCell keeps
    // the full text.
    static QString Shown(ListView* list, int row, int column)
    {
        return list->model()->index(row, column).data().toString();
    }
};

// A name of a megabyte of lines: the row shows one capped line, the list keeps every byte.
TEST_F(Cells, AHugeMultiLineNameShowsOneCappedLine)
{
    QString name;
    // Appends numbered lines ending in CR LF and a tab until the name reaches 1,000,000 UTF-16
    // units.
    for (int i = 0; name.size() < 1'000'000; ++i)
        name += QStringLiteral("第%1行\r\n\t").arg(i);
    AddRows(1);
    lower->SetCell(0, 1, name);
    EXPECT_EQ(lower->GetCell(0, 1), name);
    const QString shown = Shown(lower, 0, 1);
    // The shown text is 1024 units of text plus the ellipsis U+2026.
    EXPECT_EQ(shown.size(), 1025);
    EXPECT_EQ(shown.back(), QChar(0x2026));
    // CR, LF and tab each become a space, which is why three spaces separate the lines.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("第0行   第1行   第2行")));
    // No control character or line separator survives in the shown text.
    for (QChar c : shown)
        EXPECT_FALSE(c.category() == QChar::Other_Control || c == QChar::LineSeparator) << int(c.unicode());
    EXPECT_FALSE(lower->viewport()->grab().isNull());  // painted, not laid out as a megabyte

    // A character of two UTF-16 units at the cut is kept whole or left out whole.
    lower->SetCell(0, 1, QString(1023, QLatin1Char('a')) + QStringLiteral("😀😀"));
    EXPECT_EQ(Shown(lower, 0, 1), QString(1023, QLatin1Char('a')) + QChar(0x2026));
    lower->SetCell(0, 1, QString(1024, QLatin1Char('a')));
    // Text of exactly 1024 units is not cut and gets no ellipsis.
    EXPECT_EQ(Shown(lower, 0, 1), QString(1024, QLatin1Char('a')));  // at the cap: all of it

    // Copying takes the whole text, not what the cell shows.
    lower->SetCell(0, 2, name);
    lower->setCurrentIndex(lower->model()->index(0, 0));
    MessageBox::SetNextAnswer();
    window->CopyCurrentLink();
    EXPECT_EQ(Clipboard(), name);
    // Drains the recorded message; its text is not what this part checks.
    MessageBox::TakeAnsweredTexts();
}

TEST_F(Cells, ToolTipsShowTheWholeTextAndWhyAFileDidNotLoad)
{
    AddRows(2);
    // 1500 extra characters carry the link past the 1024-unit cap on shown text.
    const QString longLink = Link(0) + QString(1500, QLatin1Char('f'));  // past the cell's cap
    lower->SetCell(0, 2, longLink);
    lower->SetCell(0, 1, QStringLiteral("<b>名</b>"));  // shown as it is, not as markup
    const QString why = QStringLiteral("无法打开此文件：文件或文件夹不存在。");
    lower->SetRowDetails(1, {Link(1).toStdString(), why.toStdString()});
    upper->SetRowDetails(1, {{}, why.toStdString()});

    const QString linkTip = ToolTipOver(lower, 0, 2);
    QString unwrapped = linkTip;
    // The tooltip may break a long link with <br>, so those tags are removed before looking for
    // the whole link.
    unwrapped.remove(QStringLiteral("<br>"));
    EXPECT_TRUE(unwrapped.contains(longLink)) << linkTip.toStdString();
    // The tooltip has no ellipsis because it is built from the full text, not the shown text.
    EXPECT_FALSE(linkTip.contains(QChar(0x2026)));
    // Markup in a cell is escaped in the tooltip, so it shows as text.
    EXPECT_TRUE(ToolTipOver(lower, 0, 1).contains(QStringLiteral("&lt;b&gt;名&lt;/b&gt;")));
    // Row 0 was given no reason, so its tooltip has none.
    EXPECT_FALSE(ToolTipOver(lower, 0, 0).contains(why));

    // The reason appears over every column of row 1, together with that cell's escaped text.
    for (int column : {0, 1, 2}) {
        const QString tip = ToolTipOver(lower, 1, column);
        EXPECT_TRUE(tip.contains(why)) << column;
        EXPECT_TRUE(tip.contains(lower->GetCell(1, column).toHtmlEscaped())) << column;
    }
    // The upper list shows a reason set with an empty link field, alongside its path.
    EXPECT_TRUE(ToolTipOver(upper, 1, 0).contains(why));
    EXPECT_TRUE(ToolTipOver(upper, 1, 0).contains(QStringLiteral("/t/1.torrent")));

    // A few thousand characters at most.
    lower->SetCell(0, 1, QString(100000, QLatin1Char('n')));
    // A 100000-character cell gives a tooltip under 6000 characters.
    EXPECT_LT(lower->model()->index(0, 1).data(Qt::ToolTipRole).toString().size(), 6000);
    // Hides the last tooltip so it does not outlive the test.
    QToolTip::hideText();
}

}  // namespace
