#include "app/toolkit/desktop_open.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {

std::optional<bool> g_answer;
QList<QUrl> g_opened;

// Whether the desktop's table of defaults (xdg-mime) names a program for the scheme. Where the
// table cannot be read, the desktop is asked anyway.
bool DesktopHasHandlerFor(const QString& scheme)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    QProcess process;
    process.start(query,
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return true;
    }
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool OpenWithDesktopHandler(const QUrl& url)
{
    if (g_answer) {
        g_opened << url;
        return *g_answer;
    }
    // xdg-open itself is started without waiting for it, so that it cannot say that it found
    // no program: the table of defaults says so first.
    return DesktopHasHandlerFor(url.scheme()) && QDesktopServices::openUrl(url);
}

namespace DesktopOpen {

void SetAnswerForTest(std::optional<bool> answer)
{
    g_answer = answer;
}

QList<QUrl> TakeOpenedForTest()
{
    QList<QUrl> opened;
    opened.swap(g_opened);
    return opened;
}

}  // namespace DesktopOpen
