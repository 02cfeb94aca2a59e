// The window after a real batch conversion, for looking at it:
//   demo_rows --folder DIR                       converts every torrent under DIR and shows the window
//   demo_rows --folder DIR --screenshot out.png  also saves what the screen shows, then ends
//   ... --lit                                    the same with the pointer on the close box
//   ... --menu                                   the same with the lower list's popup menu open
//                                                on its fourth row
// tools/screenshot.sh runs the second form under a virtual X server on a small sample tree.

#include "app/lists/list_view.h"
#include "app/toolkit/caption_button.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/qt_translations.h"
#include "app/toolkit/text_codec.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "torrent/record/host_heap.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

// Selects the fourth row, as a right-click on it would, and right-clicks its link: the menu opens
// at the pointer and stays open (its own event loop) for the picture.
void OpenMenuOnARow(ListView& links)
{
    if (links.RowCount() < 4)
        return;
    links.selectionModel()->select(links.model()->index(3, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QPoint at = links.visualRect(links.model()->index(3, 2)).center() - QPoint(60, 0);
    const QPoint global = links.viewport()->mapToGlobal(at);
    QCursor::setPos(global);
    QCoreApplication::postEvent(links.viewport(), new QContextMenuEvent(QContextMenuEvent::Mouse, at, global));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    (void)InstallQtChineseTranslations();  // as the tool starts
    RegisterHostHeap(ProcessHostHeap());
    MainWindow window;
    new ConversionCommands(&window);
    QObject::connect(&window, &MainWindow::EndRequested, &app, &QCoreApplication::quit);
    window.show();

    QString folder;
    QString out;
    bool lit = false;
    bool menu = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--folder" && i + 1 < argc)
            folder = PathFromBytes(QByteArray(argv[++i]));
        else if (arg == "--screenshot" && i + 1 < argc)
            out = PathFromBytes(QByteArray(argv[++i]));
        else if (arg == "--lit")
            lit = true;
        else if (arg == "--menu")
            menu = true;
    }
    if (!folder.isEmpty()) {
        // The batch command as a user runs it: OK on the warning, the folder in the browser.
        MessageBox::SetNextAnswer();
        FolderBrowser::SetNextAnswer(folder);
        QTimer::singleShot(0, &window, [&window] { window.BatchButton()->click(); });
    }

    if (!out.isEmpty()) {
        if (lit)
            QTimer::singleShot(500, &window,
                               [&window] { QCursor::setPos(window.mapToGlobal(QPoint(window.width() - 20, 20))); });
        if (menu)
            QTimer::singleShot(800, &window, [&window] { OpenMenuOnARow(*window.LinkList()); });
        // Once the window is on the screen and painted, take what the screen shows.
        QTimer::singleShot(1500, &window, [&window, &app, out] {
            const QRect frame = window.frameGeometry();
            const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            const bool saved = shot.save(out, "PNG");
            std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", BytesFromPath(out).constData());
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
