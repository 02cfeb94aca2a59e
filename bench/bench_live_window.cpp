// What the window does during and after a batch, offscreen, in one run:
// - the gaps between repaints of the file label (透明标签3) with a new text during a batch of
//   many small files: the median and the longest gap;
// - the resident memory of the idle window before and after a batch over one heavy file (an
//   info dictionary of about 100 MB of small values).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_live_window [files] [heavy-megabytes]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/lists/list_view.h"
#include "app/toolkit/text_label.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "bench/window_batch.h"
#include "tests/walk/temp_tree.h"
#include "torrent/record/host_heap.h"

namespace {

// The times at which a label was painted with a new text, in milliseconds since the recorder
// started: when the status line moved on, as a user sees it.
class PaintRecorder final : public QObject {
public:
    explicit PaintRecorder(TextLabel* watched) : watched_(watched)
    {
        watched->installEventFilter(this);
        clock_.start();
    }
    std::vector<double> times;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched_->text() != lastPainted_) {
            lastPainted_ = watched_->text();
            times.push_back(clock_.nsecsElapsed() / 1e6);
        }
        return false;
    }

private:
    TextLabel* watched_;
    QString lastPainted_;
    QElapsedTimer clock_;
};

}  // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int heavyMegabytes = argc > 2 ? std::atoi(argv[2]) : 100;
    QApplication application(argc, argv);
    RegisterHostHeap(ProcessHostHeap());

    TempTree tree, heavyTree;
    for (int i = 0; i < files; ++i)
        tree.File("d" + std::to_string(i / 100) + "/t" + std::to_string(i) + ".torrent",
                  TorrentBytes("file-" + std::to_string(i)));
    heavyTree.File("heavy/heavy.torrent", HeavyTorrentBytes(static_cast<size_t>(heavyMegabytes) * 1000 * 1000 / 3));

    MainWindow window;
    auto* commands = new ConversionCommands(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not exposed\n");

    // Repaints during a batch of many files.
    PaintRecorder paints(window.FileLabel());
    QElapsedTimer batchClock;
    batchClock.start();
    RunBatchToLastRow(*commands, {tree.Root()});
    const double batchMs = batchClock.nsecsElapsed() / 1e6;
    std::vector<double> gaps;
    for (size_t i = 1; i < paints.times.size(); ++i)
        gaps.push_back(paints.times[i] - paints.times[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    std::printf("batch of %d files: %.0f ms, %zu rows, %zu new texts painted in 透明标签3\n", files, batchMs,
                static_cast<size_t>(window.LinkList()->RowCount()), paints.times.size());
    if (std::getenv("BENCH_VERBOSE"))
        for (double t : paints.times)
            std::printf("  paint at %.1f ms\n", t);
    if (!gaps.empty())
        std::printf("  gap between them: median %.1f ms, longest %.1f ms\n", gaps[gaps.size() / 2], gaps.back());

    // Memory of the idle window after one heavy file.
    RunBatchToLastRow(*commands, {heavyTree.Path("heavy")});  // empties the lists first
    const long idleBefore = ResidentKilobytes();
    RunBatchToLastRow(*commands, {heavyTree.Path("heavy/heavy.torrent")});
    const long idleAfter = ResidentKilobytes();
    std::printf("idle resident memory: %.1f MB before, %.1f MB after a %d MB info dictionary\n", idleBefore / 1024.0,
                idleAfter / 1024.0, heavyMegabytes);
    return 0;
}
