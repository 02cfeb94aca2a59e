/*
 * Moves or resizes a window with the pointer. Each call first asks the platform window to start a
 * system move or resize, then runs a PointerFollower in a nested event loop until the left button
 * is up. If the system took over, the follower only watches for the end. Otherwise it turns the
 * pointer's offset from the press into a rectangle through Geometry and applies it. Two counters
 * record how many requests were made.
 */
#include "app/toolkit/window_move.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

int g_requests = 0;

int g_resizeRequests = 0;

// Where the window goes when the pointer has moved by `delta` from the press: moved, or with
// the pressed edges moved (the opposite ones stay), never smaller than `minimum`.
class Geometry {
public:
    Geometry(QRect start, Qt::Edges edges, QSize minimum) : m_start(start), m_edges(edges), m_minimum(minimum) {}
    QRect After(QPoint delta) const
    {
        // No edges means a plain move: the whole rectangle shifts by the delta.
        if (m_edges == Qt::Edges())
            return m_start.translated(delta);
        QRect shaped = m_start;
        if (m_edges & Qt::LeftEdge)
            shaped.setLeft(std::min(m_start.left() + delta.x(), m_start.right() + 1 - m_minimum.width()));
        if (m_edges & Qt::RightEdge)
            shaped.setRight(std::max(m_start.right() + delta.x(), m_start.left() - 1 + m_minimum.width()));
        if (m_edges & Qt::TopEdge)
            shaped.setTop(std::min(m_start.top() + delta.y(), m_start.bottom() + 1 - m_minimum.height()));
        if (m_edges & Qt::BottomEdge)
            shaped.setBottom(std::max(m_start.bottom() + delta.y(), m_start.top() - 1 + m_minimum.height()));
        return shaped;
    }

private:
    QRect m_start;
    Qt::Edges m_edges;
    QSize m_minimum;
};

// Runs while the left button is held: either the window system moves or resizes the window
// (and only the end is watched for), or the window follows the pointer.
class PointerFollower final : public QObject {
public:
    PointerFollower(QWidget* window, QPoint anchor, bool follow, Qt::Edges edges = {}, QSize minimum = {})
        : m_window(window), m_follow(follow), m_geometry(window->geometry(), edges, minimum), m_anchor(anchor)
    {
    }

    void Run()
    {
        // With the button already up, no release would come to end the loop, so it returns at
        // once.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            return;  // released already
        // An application-wide filter catches moves and releases before any control sees them.
        qApp->installEventFilter(this);
        m_loop.exec();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            // A move without the left button means the release was not seen here, so the loop
            // ends.
            if (!(move->buttons() & Qt::LeftButton)) {
                m_loop.quit();  // the release went elsewhere (to the window system's move)
            } else if (m_follow) {
                const QRect next = m_geometry.After(move->globalPosition().toPoint() - m_anchor);
                // A pure move uses move(), leaving the size untouched.
                if (next.size() == m_window->size())
                    m_window->move(next.topLeft());
                else
                    m_window->setGeometry(next);
            }
            // Returning true swallows the event, so the controls never react during the drag.
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_loop.quit();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::Enter:
        case QEvent::Leave:
            // While the system moves the window, the release may not arrive; an enter or leave
            // with the button up is taken as the end.
            if (!m_follow && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
                m_loop.quit();
            return false;
        default:
            return false;
        }
    }

private:
    QWidget* m_window;
    bool m_follow;
    Geometry m_geometry;
    QPoint m_anchor;
    QEventLoop m_loop;
};

}  // namespace

void MoveWindowWithPointer(QWidget* window, QPoint pressedAt)
{
    ++g_requests;
    QWindow* handle = window->windowHandle();
    // Without a platform window, or when the system refuses, the follower moves the window itself.
    const bool systemMoves = handle && handle->startSystemMove();
    PointerFollower(window, pressedAt, !systemMoves).Run();
}

void ResizeWindowWithPointer(QWidget* window, Qt::Edges edges, QPoint pressedAt, QSize minimum)
{
    ++g_resizeRequests;
    QWindow* handle = window->windowHandle();
    const bool systemResizes = handle && handle->startSystemResize(edges);
    PointerFollower(window, pressedAt, !systemResizes, edges, minimum).Run();
}

namespace WindowMove {

int RequestCount()
{
    return g_requests;
}

int ResizeRequestCount()
{
    return g_resizeRequests;
}

}  // namespace WindowMove
