// The window's size: where the controls go for it, and the edges that resize the window.
#include "app/lists/list_view.h"
#include "app/toolkit/draw_panel.h"
#include "app/toolkit/text_label.h"
#include "app/toolkit/window_move.h"
#include "app/window/find_bar.h"
#include "app/window/main_window.h"

#include <QMouseEvent>
#include <algorithm>

namespace {

constexpr int kGrip = 5;     // how near an edge a press resizes the window
constexpr int kCorner = 16;  // how near a corner it resizes both ways

}  // namespace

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
    // The find bar, while open, takes its height from the lower list's bottom.
    const int findHeight = m_findBar->IsOpen() ? FindBar::kHeight : 0;
    m_linkList->resize(w - 16, h - 271 - findHeight);
    m_findBar->setGeometry(5, m_linkList->y() + m_linkList->height(), w - 16, findHeight);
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
