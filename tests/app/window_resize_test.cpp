// The window grown: where the controls go, the close box following the right edge, the edges
// that resize, and maximizing by a double-click on the caption.

#include "app/lists/list_view.h"
#include "app/toolkit/draw_panel.h"
#include "app/toolkit/text_label.h"
#include "app/toolkit/window_move.h"
#include "app/window/main_window.h"
#include "tests/app/qt_test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>

namespace {

const QColor kCaptionBlue(48, 151, 204);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);

class Resized : public ShownWindow {
protected:
    void Resize(int w, int h)
    {
        window->resize(w, h);
        EXPECT_SOON(window->size() == QSize(w, h));
        QApplication::processEvents();
    }
    QColor Pixel(int x, int y) const { return ScreenOf(*window).pixelColor(x, y); }
    // Presses the left button at `at` of the window, moves it by `by` while held, and releases.
    void Drag(QPoint at, QPoint by)
    {
        QTimer::singleShot(0, window, [=, this] {
            QTest::mouseMove(window, at + by);
            QTest::mouseRelease(window, Qt::LeftButton, {}, at + by);
        });
        QTest::mousePress(window, Qt::LeftButton, {}, at);
    }
};

// The lists take the extra width, the lower list the extra height; the buttons, the title and
// the headings stay; the caption spans the width and its close box follows the right edge.
TEST_F(Resized, ControlsFollowTheNewSize)
{
    Resize(1000, 600);
    struct Place {
        const char* name;
        QRect geometry;
    };
    const Place places[] = {
        {"画板1", {0, 0, 1000, 50}},        {"超级按钮1", {81, 24, 72, 24}},    {"超级按钮2", {177, 24, 72, 24}},
        {"透明标签4", {367, 17, 208, 32}},  {"透明标签2", {5, 51, 976, 20}},    {"透明标签3", {5, 71, 976, 20}},
        {"超级列表框1", {5, 89, 984, 132}}, {"透明标签1", {203, 220, 192, 24}}, {"超级列表框2", {5, 244, 984, 329}},
        {"透明标签5", {5, 574, 984, 21}},
    };
    for (const Place& p : places)
        EXPECT_EQ(Control<QWidget>(p.name)->geometry(), p.geometry) << p.name;

    // The 312 pixels the lists grew go to the columns that are cut: the paths and the links;
    // the names keep their width.
    auto* lower = Control<ListView>("超级列表框2");
    auto* upper = Control<ListView>("超级列表框1");
    EXPECT_EQ(lower->header()->sectionSize(0), 100 + 156);
    EXPECT_EQ(lower->header()->sectionSize(1), 100);
    EXPECT_EQ(lower->header()->sectionSize(2), 570 + 156);
    EXPECT_EQ(upper->header()->sectionSize(0), 650 + 312);

    // The close box at W - 35 .. W - 6, drawn at rest; nothing left at its old place.
    EXPECT_SOON(Pixel(965, 20) == kWhite);
    EXPECT_EQ(Pixel(994, 20), kWhite);
    EXPECT_EQ(Pixel(964, 20), kCaptionBlue);
    EXPECT_EQ(Pixel(653, 20), kCaptionBlue);

    Resize(688, 403);  // back where it started: every control where it was made
    EXPECT_EQ(Control<QWidget>("超级列表框2")->geometry(), QRect(5, 244, 672, 132));
    EXPECT_EQ(Control<QWidget>("透明标签5")->geometry(), QRect(5, 377, 672, 21));
    // ... and every column has its starting width again.
    EXPECT_EQ(lower->header()->sectionSize(0), 100);
    EXPECT_EQ(lower->header()->sectionSize(1), 100);
    EXPECT_EQ(lower->header()->sectionSize(2), 570);
    EXPECT_EQ(upper->header()->sectionSize(0), 650);
}

// At W = 1000 the hover area begins at x = 913 (W - 88), the press area at x = 958 (W - 43), the
// box test holds for 966 .. 994: the rules of the 688 window, moved with its right edge.
TEST_F(Resized, TheCloseBoxKeepsItsRulesAtTheRightEdge)
{
    Resize(1000, 600);
    auto* caption = Control<DrawPanel>("画板1");
    QTest::mouseMove(caption, {970, 20});
    EXPECT_SOON(Pixel(965, 20) == kRed);
    QTest::mouseMove(caption, {930, 20});  // hover area, outside the box: back to rest
    EXPECT_SOON(Pixel(965, 20) == kWhite);
    QTest::mouseMove(caption, {970, 20});
    EXPECT_SOON(Pixel(965, 20) == kRed);
    QTest::mouseMove(caption, {900, 20});  // left of the hover area: stays lit
    QApplication::processEvents();
    EXPECT_EQ(Pixel(965, 20), kRed);

    window->OnCaptionLeftDown(965, 20, 0);  // the box's left outline column
    EXPECT_EQ(endRequests, 0);
    window->OnCaptionLeftDown(994, 34, 0);
    EXPECT_EQ(endRequests, 1);
}

TEST_F(Resized, EdgesBelowTheCaptionResize)
{
    struct Case {
        int x, y;
        Qt::Edges edges;
    };
    const Case cases[] = {
        {2, 200, Qt::LeftEdge},
        {685, 200, Qt::RightEdge},
        {300, 400, Qt::BottomEdge},
        {2, 400, Qt::LeftEdge | Qt::BottomEdge},
        {10, 400, Qt::LeftEdge | Qt::BottomEdge},
        {2, 390, Qt::LeftEdge | Qt::BottomEdge},
        {680, 401, Qt::RightEdge | Qt::BottomEdge},
        {300, 200, {}},
        {2, 20, {}},  // the caption moves the window
        {685, 20, {}},
        {300, 397, {}},  // the summary's strip
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->EdgesAt(c.x, c.y), c.edges) << c.x << ", " << c.y;
}

// Dragged by its corner the window grows with the pointer; dragged inwards it stops at
// 688 × 403. Offscreen there is no window system to do it, so the window follows the pointer.
TEST_F(Resized, DraggingACornerResizesTheWindowNeverBelowItsSmallestSize)
{
    const QPoint start = window->pos();
    const int resizes = WindowMove::ResizeRequestCount();
    Drag({684, 400}, {100, 50});
    EXPECT_EQ(WindowMove::ResizeRequestCount(), resizes + 1);
    EXPECT_SOON(window->size() == QSize(788, 453));
    EXPECT_EQ(window->pos(), start);

    Drag({2, 200}, {50, 0});  // the left edge inwards by 50: only 100 to give
    EXPECT_SOON(window->size() == QSize(688, 453));
    EXPECT_EQ(window->pos(), start + QPoint(100, 0));
    EXPECT_EQ(endRequests, 0);
}

// A window system without a window manager resizes the window as any client asks, below its
// smallest size too: it goes back to 688 × 403.
TEST_F(Resized, ASizeBelowTheSmallestGoesBackToIt)
{
    window->resize(1000, 600);
    QApplication::processEvents();
    window->setMinimumSize(0, 0);  // as if nothing held the window to it
    window->resize(500, 300);
    window->setMinimumSize(688, 403);
    EXPECT_SOON(window->size() == QSize(688, 403));
}

TEST_F(Resized, ADoubleClickOnTheCaptionMaximizesAndRestores)
{
    auto* caption = Control<DrawPanel>("画板1");
    auto doubleClick = [caption] {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(300, 10), caption->mapToGlobal(QPointF(300, 10)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(caption, &event);
    };
    doubleClick();
    EXPECT_SOON(window->isMaximized());
    EXPECT_SOON(window->size() == window->screen()->availableGeometry().size());
    EXPECT_EQ(window->EdgesAt(2, 200), Qt::Edges());  // a maximized window has no edges to drag
    doubleClick();
    EXPECT_SOON(!window->isMaximized() && window->size() == QSize(688, 403));
    EXPECT_EQ(endRequests, 0);
}

}  // namespace
