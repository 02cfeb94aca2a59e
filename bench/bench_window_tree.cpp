// The window's batch over the paths given, offscreen, as `btmagnet PATH...` runs it: the same
// window, commands and translations, the batch started at once; the process ends right after
// the batch's last row is shown, and says how many rows it shows, the seconds from the start of
// the batch to its last row, and its resident memory then. Its batches keep the window's cache
// as the tool's do (BTMAGNET_NO_CACHE=1 for none); with BENCH_ROWS_DIGEST=1 it also prints an
// MD5 of every cell, full link and the summary line, so that two runs' rows can be compared.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_window_tree PATH...
//
// bench/window_vs_cli.py runs it beside btmagnet-cli over the same tree.
#include <QApplication>
#include <QCryptographicHash>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/lists/list_view.h"
#include "app/toolkit/qt_translations.h"
#include "app/toolkit/text_label.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "bench/window_batch.h"
#include "torrent/record/host_heap.h"

namespace {

// The MD5 of what the window shows: every cell of both lists, each full link, the summary line.
QByteArray RowsDigest(const MainWindow& window)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(window.SummaryLabel()->text().toUtf8());
    for (const ListView* list : {window.FileList(), window.LinkList()}) {
        for (int row = 0; row < list->RowCount(); ++row) {
            for (int column = 0; column < list->model()->columnCount(); ++column)
                hash.addData((list->GetCell(row, column) + QLatin1Char('\t')).toUtf8());
            hash.addData((list->FullLink(row) + QLatin1Char('\n')).toUtf8());
        }
    }
    return hash.result().toHex();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    (void)InstallQtChineseTranslations();
    RegisterHostHeap(ProcessHostHeap());
    MainWindow window;
    // A child of the window.
    auto* commands = new ConversionCommands(&window, ConvertFile, AvailableCores(), BatchCacheFileOfEnvironment());
    window.show();
    const std::vector<std::string> paths(argv + 1, argv + argc);
    const auto start = std::chrono::steady_clock::now();
    RunBatchToLastRow(*commands, paths);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%d rows, %.3f s, %ld KB resident\n", window.LinkList()->RowCount(), seconds.count(),
                ResidentKilobytes());
    const char* digest = std::getenv("BENCH_ROWS_DIGEST");
    if (digest != nullptr && std::string(digest) == "1")
        std::printf("rows md5 %s\n", RowsDigest(window).constData());
    std::fflush(stdout);
    _exit(0);  // as the tool's close box ends it: nothing to tear down for a figure
}
