#pragma once
// Moving and resizing an undecorated window with the pointer, as a press on a caption bar or
// on a window frame's edge would.

#include <QPoint>
#include <QSize>
#include <Qt>

class QWidget;

// Called from a left-button press on one of the window's controls, `pressedAt` being the press's
// screen position: the window follows the pointer, and the call returns once the left button is up again. Paint events go on meanwhile;
// the pointer's moves and the release do not reach the controls. The window system is asked to
// move the window first; where it cannot (plain X servers, some window managers), the window is
// moved here, following the pointer in a nested event loop.
void MoveWindowWithPointer(QWidget* window, QPoint pressedAt);

// Called from a left-button press at `pressedAt` (screen position) on the window's `edges`: the
// window's size follows the pointer, never below `minimum`, and the call returns once the left
// button is up again. The window system is asked first; where it cannot, the window is resized
// here, following the pointer in a nested event loop.
void ResizeWindowWithPointer(QWidget* window, Qt::Edges edges, QPoint pressedAt, QSize minimum);

namespace WindowMove {
// How many moves have been asked for since the start (for tests).
int RequestCount();
// How many resizes have been asked for since the start (for tests).
int ResizeRequestCount();
}  // namespace WindowMove
