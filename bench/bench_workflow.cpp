// A batch conversion of a generated tree of 10,000 small torrents through the real window
// (offscreen), beside the library alone (GetTorrentFileInfo and the link for each file) and the
// workflow without a window, on the same tree in the same run. Prints each figure and the ratio
// of the window's batch to the library's time.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_workflow [files] [rounds]
// BENCH_VERBOSE=1 adds every round's figures and the time of each kind of call into the window.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/lists/list_view.h"
#include "app/toolkit/caption_button.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/text_codec.h"
#include "app/window/conversion_commands.h"
#include "app/window/main_window.h"
#include "app/window/window_environment.h"
#include "app/workflow/conversion_workflow.h"
#include "torrent/links/magnet_link.h"
#include "torrent/record/host_heap.h"
#include "torrent/record/torrent_file_info.h"

namespace {

using Clock = std::chrono::steady_clock;

// A single-file torrent of one piece, its name making every info hash different.
std::string TorrentBytes(int index)
{
    // Each index gives a different name and length, e.g. 3 gives "10:file-3.bin" and length 1003,
    // and the 20 piece bytes repeat the letter at index % 26; each of these changes the info
    // dictionary and so its hash.
    const std::string name = "file-" + std::to_string(index) + ".bin";
    return "d8:announce30:http://tracker.example:6969/an7:comment9:generated10:created by5:bench"
           "13:creation datei1700000000e4:infod6:lengthi" +
           std::to_string(1000 + index) + "e4:name" + std::to_string(name.size()) + ":" + name +
           "12:piece lengthi16384e6:pieces20:" + std::string(20, static_cast<char>('a' + index % 26)) + "ee";
}

// 100 folders of 100 files each, the way a download folder grows; returns the paths in the
// order the batch converts them.
std::vector<std::string> MakeTree(const std::string& root, int files)
{
    std::vector<std::string> paths;
    // Zero-padded names (i = 1234 gives /d012/t01234.torrent) keep name order equal to index order
    // up to 99,999 files.
    const int perFolder = 100;
    for (int i = 0; i < files; ++i) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "/d%03d", i / perFolder);
        char file[32];
        std::snprintf(file, sizeof file, "/t%05d.torrent", i);
        // Called for each file; it does nothing when the folder already exists.
        std::filesystem::create_directories(root + folder);
        paths.push_back(root + folder + file);
        std::ofstream(paths.back(), std::ios::binary) << TorrentBytes(i);
    }
    return paths;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Converts each file with the library only and returns the wall-clock seconds of that loop.
double LibraryAlone(const std::vector<std::string>& paths)
{
    size_t checksum = 0;
    const auto start = Clock::now();
    for (const std::string& path : paths) {
        TorrentFileInfo* record = GetTorrentFileInfo(path.c_str());
        // Each record is expected to add 60, the prefix length plus the hash text; a record with
        // no hash adds only the prefix, so the total falls short and the warning below appears.
        checksum += (kBtihPrefix.size() + std::strlen(record->infoHash != nullptr ? record->infoHash : ""));
        FreeTorrentFileInfo(*record);
        // The record's contents are freed before the record itself goes back to the registered
        // heap.
        RegisteredHostHeap().release(record);
    }
    const double seconds = Seconds(Clock::now() - start);
    if (checksum != paths.size() * 60)
        std::fprintf(stderr, "unexpected links: %zu\n", checksum);
    return seconds;
}

// The workflow with an environment that shows nothing: the walk and the records, no widgets.
class SilentEnvironment final : public WorkflowEnvironment {
public:
    // Counts link rows only; rows of the other list are not counted.
    int rows = 0;
    void DeleteAllRows(ResultList) override { rows = 0; }
    // For the link list it returns the index of the new row and counts it; for any other list it
    // returns the current count without changing it.
    int AppendRow(ResultList list) override { return list == ResultList::Links ? rows++ : rows; }
    void SetCell(ResultList, int, int, std::string_view, TextOrigin) override {}
    void SetRowDetails(int, const LinkRowDetails&) override {}
    void SetStatusText(StatusLine, std::string_view, std::string_view) override {}
    void FolderUnreadable(std::string_view) override {}
    void ShowMessageBox(std::string_view) override {}
    // Answers the folder question with folder, so the batch walks root without a dialog.
    std::string BrowseForFolder(std::string_view) override { return folder; }
    // Returns false and leaves path unchanged.
    bool ShowOpenFileDialog(std::string_view, std::string&) override { return false; }
    void SetBatchRunning(bool) override {}
    void ProgressRoundDone() override {}
    void WakeFromWorker() override {}
    std::string folder;
};

double WorkflowAlone(const std::string& root, int expectedRows)
{
    SilentEnvironment environment;
    environment.folder = root;
    ConversionWorkflow workflow(environment);
    const auto start = Clock::now();
    // The click starts the batch and FinishBatch follows at once with no event loop; both lie
    // inside the timed span.
    workflow.OnBatchConversionClick();
    workflow.FinishBatch();
    const double seconds = Seconds(Clock::now() - start);
    // A count that differs from the tree's file count is reported, but the time is still returned.
    if (environment.rows != expectedRows)
        std::fprintf(stderr, "workflow: %d rows, expected %d\n", environment.rows, expectedRows);
    return seconds;
}

double CpuSeconds(clockid_t clock)
{
    // CPU time on the given clock in seconds: CLOCK_THREAD_CPUTIME_ID covers the calling thread
    // alone, CLOCK_PROCESS_CPUTIME_ID all of its threads.
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the window's event loop until the batch has ended and its last rows are painted.
void RunUntilBatchEnds(const std::function<bool()>& running)
{
    // WaitForMoreEvents blocks until an event comes instead of spinning, so the waiting itself
    // costs little CPU.
    while (running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();  // the last paint belongs to the batch
}

double WindowBatch(MainWindow& window, const ConversionCommands& commands, const std::string& root, int expectedRows)
{
    // Answers for the message box and the folder browser are set before the click, on each call,
    // so the batch goes to root with nothing waiting on a person.
    MessageBox::SetNextAnswer();
    FolderBrowser::SetNextAnswer(PathFromBytes(QByteArray::fromStdString(root)));
    // Read on the window's thread, so the thread figure is the GUI thread's CPU and the process
    // figure adds any worker threads.
    const double windowCpuBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processCpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = Clock::now();
    window.BatchButton()->click();
    RunUntilBatchEnds([&] { return commands.BatchRunning(); });
    if (std::getenv("BENCH_VERBOSE"))
        std::printf("window batch: %.1f ms; CPU: window thread %.1f ms, whole process %.1f ms\n",
                    Seconds(Clock::now() - start) * 1e3, (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - windowCpuBefore) * 1e3,
                    (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuBefore) * 1e3);
    // The returned seconds run from the click to the last paint.
    const double seconds = Seconds(Clock::now() - start);
    // Collects the texts answered during this batch before the next round.
    MessageBox::TakeAnsweredTexts();
    if (window.LinkList()->RowCount() != expectedRows)
        std::fprintf(stderr, "window: %d rows, expected %d\n", window.LinkList()->RowCount(), expectedRows);
    return seconds;
}

// Forwards to the window's environment and adds up the time each kind of call takes.
class TimedEnvironment final : public WorkflowEnvironment {
public:
    // Holds a reference, so inner must outlive it.
    explicit TimedEnvironment(WorkflowEnvironment& inner) : inner_(inner) {}
    // Count is not a kind of call but the number of kinds and sizes seconds; SetRowDetails adds to
    // Cell and ProgressRoundDone to Label.
    enum Call { Delete, Append, Cell, Label, Count };
    double seconds[Count] = {};

    void DeleteAllRows(ResultList list) override
    {
        Time(Delete, [&] { inner_.DeleteAllRows(list); });
    }
    int AppendRow(ResultList list) override
    {
        int row = -1;
        Time(Append, [&] { row = inner_.AppendRow(list); });
        return row;
    }
    void SetCell(ResultList list, int row, int column, std::string_view text, TextOrigin origin) override
    {
        Time(Cell, [&] { inner_.SetCell(list, row, column, text, origin); });
    }
    void SetRowDetails(int row, const LinkRowDetails& details) override
    {
        Time(Cell, [&] { inner_.SetRowDetails(row, details); });
    }
    void SetStatusText(StatusLine label, std::string_view text, std::string_view path) override
    {
        Time(Label, [&] { inner_.SetStatusText(label, text, path); });
    }
    // The calls that are not timed are forwarded unchanged.
    void FolderUnreadable(std::string_view path) override { inner_.FolderUnreadable(path); }
    void ShowMessageBox(std::string_view text) override { inner_.ShowMessageBox(text); }
    std::string BrowseForFolder(std::string_view title) override { return inner_.BrowseForFolder(title); }
    bool ShowOpenFileDialog(std::string_view filter, std::string& path) override
    {
        return inner_.ShowOpenFileDialog(filter, path);
    }
    void SetBatchRunning(bool running) override { inner_.SetBatchRunning(running); }
    void ProgressRoundDone() override
    {
        Time(Label, [&] { inner_.ProgressRoundDone(); });
    }
    void WakeFromWorker() override { inner_.WakeFromWorker(); }

private:
    template <typename F>
    void Time(Call call, F&& f)
    {
        const auto start = Clock::now();
        f();
        // Adds up over the whole batch, so each slot ends as the total for its kind.
        seconds[call] += Seconds(Clock::now() - start);
    }
    WorkflowEnvironment& inner_;
};

// Where a window batch spends its time, by kind of call into the window.
void PrintBreakdown(MainWindow& window, const std::string& root, int files)
{
    // Builds its own environment and workflow on the same window instead of going through
    // ConversionCommands, so the timed wrapper can sit between them.
    WindowEnvironment inner(window);
    TimedEnvironment timed(inner);
    ConversionWorkflow workflow(timed);
    // As ConversionCommands does: the progress about 30 times a second, and at the worker's end.
    QTimer progress;
    // 30 ms gives about 33 updates a second.
    progress.setInterval(30);
    QObject::connect(&progress, &QTimer::timeout, [&workflow] { workflow.ShowBatchProgress(); });
    // The timer runs only while the batch runs: started when it starts, stopped when it ends.
    QObject::connect(&inner, &WindowEnvironment::BatchRunningChanged,
                     [&progress](bool running) { running ? progress.start() : progress.stop(); });
    // One last update when the worker ends, so the final counts are shown even between ticks.
    QObject::connect(&inner, &WindowEnvironment::WorkerEnded, [&workflow] { workflow.ShowBatchProgress(); });
    MessageBox::SetNextAnswer();
    FolderBrowser::SetNextAnswer(PathFromBytes(QByteArray::fromStdString(root)));
    const auto start = Clock::now();
    workflow.OnBatchConversionClick();
    RunUntilBatchEnds([&] { return workflow.BatchRunning(); });
    const double total = Seconds(Clock::now() - start);
    MessageBox::TakeAnsweredTexts();
    // In the order of Call, so names[call] matches seconds[call].
    const char* names[] = {"DeleteAllRows", "AppendRow", "SetCell", "SetStatusText"};
    std::printf("one window batch, %.1f ms, by call:", total * 1e3);
    for (int call = 0; call < TimedEnvironment::Count; ++call)
        std::printf(" %s %.1f ms (%.2f us/file);", names[call], timed.seconds[call] * 1e3,
                    timed.seconds[call] * 1e6 / files);
    std::printf("\n");
}

// Takes its own copy to sort; with an even count it takes the upper middle, e.g. the third of 4
// values; values must not be empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QApplication application(argc, argv);
    RegisterHostHeap(ProcessHostHeap());

    // mkdtemp replaces the XXXXXX in place.
    std::string pattern = (std::filesystem::temp_directory_path() / "btmagnet-bench-XXXXXX").string();
    const std::string root = mkdtemp(pattern.data());
    const std::vector<std::string> paths = MakeTree(root, files);

    MainWindow window;
    // Parented to the window, which deletes it.
    const auto* commands = new ConversionCommands(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not exposed\n");

    LibraryAlone(paths);  // warms the page cache and the heap, untimed
    std::vector<double> library, workflow, batch;
    // Each round runs all three in turn over the same tree, so they meet the same state of cache
    // and heap.
    for (int round = 0; round < rounds; ++round) {
        library.push_back(LibraryAlone(paths));
        workflow.push_back(WorkflowAlone(root, files));
        batch.push_back(WindowBatch(window, *commands, root, files));
    }
    if (std::getenv("BENCH_VERBOSE"))
        PrintBreakdown(window, root, files);
    if (std::getenv("BENCH_VERBOSE"))
        for (int round = 0; round < rounds; ++round)
            std::printf("round %d: library %.1f ms, workflow %.1f ms, window %.1f ms\n", round, library[round] * 1e3,
                        workflow[round] * 1e3, batch[round] * 1e3);
    // The tree is removed before the summary, which needs only the times.
    std::filesystem::remove_all(root);

    const double lib = Median(library), flow = Median(workflow), win = Median(batch);
    // (files + 99) / 100 rounds the folder count up: 10,000 files give 100 folders, 150 give 2.
    std::printf("%d torrents in %d folders, median of %d rounds\n", files, (files + 99) / 100, rounds);
    std::printf("  library alone (GetTorrentFileInfo + link): %8.1f ms  %6.1f us/file\n", lib * 1e3, lib * 1e6 / files);
    std::printf("  workflow, no window (walk + records):      %8.1f ms  %6.1f us/file\n", flow * 1e3,
                flow * 1e6 / files);
    std::printf("  window batch (offscreen, click to paint):  %8.1f ms  %6.1f us/file\n", win * 1e3, win * 1e6 / files);
    // Median window time over median library time; above 1 means the window's batch costs more
    // than the library alone.
    std::printf("  ratio window / library: %.2fx (goal <= 1.10x)\n", win / lib);
    return 0;
}
