// btmagnet: turns BitTorrent metainfo files into magnet links.
//
//   btmagnet [PATH...]   the window; with paths, it converts them at once as one batch
//   btmagnet --help | --version

#include "app/launch_arguments.h"
#include "app/toolkit/qt_translations.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "torrent/record/host_heap.h"

#include <QApplication>
#include <QIcon>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Read before QApplication exists, which needs a display.
    const LaunchArguments arguments = ReadLaunchArguments(argc, argv);
    if (arguments.action != LaunchArguments::Action::Window) {
        const std::string text = arguments.action == LaunchArguments::Action::Help
                                     ? LaunchHelpText()
                                     : std::string("btmagnet " BTMAGNET_VERSION "\n");
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    int qtArgc = arguments.qtArgc;  // Qt sees nothing after "--"
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("btmagnet"));
    QApplication::setDesktopFileName(QStringLiteral("btmagnet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/btmagnet/btmagnet.png")));
    QApplication::setQuitOnLastWindowClosed(false);  // the window's EndRequested ends the tool
    // Every text of the tool is Chinese, so Qt's dialogs are too, whatever the locale.
    (void)InstallQtChineseTranslations();  // without the package they stay English

    RegisterHostHeap(ProcessHostHeap());  // the torrent records come from the tool's own heap
    // A limit on file sizes fails an export's write, which then says why, instead of ending
    // the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    MainWindow window;
    // A child of the window; its batches keep the cache unless BTMAGNET_NO_CACHE says not to.
    auto* commands = new ConversionCommands(&window, ConvertFile, AvailableCores(), BatchCacheFileOfEnvironment());
    QObject::connect(&window, &MainWindow::EndRequested, &app, [commands] {
        if (commands->BatchRunning()) {
            // The worker may be deep in a heavy file and cannot be interrupted: the tool ends
            // now, without waiting for it. Nothing is saved, so nothing is lost.
            std::fflush(nullptr);
            _exit(0);
        }
        QCoreApplication::quit();
    });
    window.show();
    // QApplication has taken its own options out of argv: what is left are paths, then those
    // after "--".
    std::vector<std::string> paths(argv + 1, argv + qtArgc);
    paths.insert(paths.end(), arguments.literalPaths.begin(), arguments.literalPaths.end());
    if (!paths.empty())
        commands->ConvertPaths(paths);
    return app.exec();
}
