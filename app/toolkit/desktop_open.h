#pragma once
// Opening a link with the desktop's own program for it (a magnet: link with the BitTorrent
// client the user chose).

#include <QUrl>
#include <optional>

// Hands `url` to the desktop's handler for its scheme. False when the desktop has none: the
// desktop's table of defaults names no program for the scheme, or the desktop could not be
// asked to open it.
[[nodiscard]] bool OpenWithDesktopHandler(const QUrl& url);

namespace DesktopOpen {
// Test seam: OpenWithDesktopHandler opens nothing, answers `answer` and remembers the URL
// (std::nullopt: back to the desktop).
void SetAnswerForTest(std::optional<bool> answer);
// The URLs answered through the seam, oldest first; the list is emptied.
QList<QUrl> TakeOpenedForTest();
}  // namespace DesktopOpen
