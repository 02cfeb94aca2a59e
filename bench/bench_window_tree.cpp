// The window's batch over the paths given, offscreen, as `btmagnet PATH...` runs it: the same
// window, commands and translations, the batch started at once; the process ends right after
// the batch's last row is shown, and says how many rows it shows, the seconds from the start of
// the batch to its last row, and its resident memory then.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_window_tree PATH...
//
// bench/window_vs_cli.py runs it beside btmagnet-cli over the same tree.
#include <QApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/toolkit/list_view.h"
#include "app/toolkit/qt_translations.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "torrent/host_heap.h"

namespace {

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    (void)InstallQtChineseTranslations();
    RegisterHostHeap(ProcessHostHeap());
    MainWindow window;
    auto* commands = new ConversionCommands(&window);  // a child of the window
    window.show();
    const std::vector<std::string> paths(argv + 1, argv + argc);
    const auto start = std::chrono::steady_clock::now();
    commands->ConvertPaths(paths);
    while (commands->BatchRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();  // the last rows' paint
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%d rows, %.3f s, %ld KB resident\n", window.LinkList()->RowCount(), seconds.count(),
                ResidentKilobytes());
    std::fflush(stdout);
    _exit(0);  // as the tool's close box ends it: nothing to tear down for a figure
}
