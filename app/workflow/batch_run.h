#pragma once
// One batch conversion on a worker thread: the walk of each folder and the conversion of each
// file run there, and what they give (the folder entered, the file begun, the file's rows, the
// end) waits in a queue, in order, until the window's thread takes it. The worker never touches
// the window. Qt-free.
//
// With two converters, a helper thread converts files a little ahead of the worker (at most a
// few dozen), and the worker still gives every event in the walk's order: a second core then
// shares the conversions, which are nearly all of a batch's work.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/workflow/converted_file.h"

// What the batch does with one path it was given.
struct BatchItem {
    enum class Kind {
        Folder,  // walked, whatever it is: a path that is no folder shows as entered, and no more
        Any,     // a folder is walked; a file converted, whatever its name; a FIFO, socket or
                 // device passed over
    };
    std::string path;
    Kind kind = Kind::Folder;
};

struct BatchEvent {
    enum class Kind {
        FolderEntered,    // path: the folder, ending in "/"
        FolderFilesDone,  // the folder's files are done (it could be listed)
        FileBegun,        // path: the file about to be converted
        FileConverted,    // converted: its rows
        Ended,            // every path is done; nothing follows
        Stopped,          // stopped on request before the end; nothing follows
    };
    Kind kind = Kind::Ended;
    std::string path;
    ConvertedFile converted;
};

using FileConverter = std::function<ConvertedFile(const std::string& path)>;

// Two converters where the machine has a second core.
[[nodiscard]] int DefaultConverters();

class BatchRun final {
public:
    // Starts the worker at once. `convert` runs on the worker, or with two `converters` on the
    // helper too, for each file; `ended` runs on the worker, once, right after the last event
    // was queued (to wake the window's thread).
    BatchRun(std::vector<BatchItem> items, FileConverter convert, std::function<void()> ended, int converters = 1);
    // Waits for the worker and the helper.
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The batch stops after the files in hand (one per converter), and queues Stopped. The
    // files already converted ahead and not in hand are not shown.
    void RequestStop() { stopRequested_ = true; }
    // Appends the events queued since the last call to `events`, in order.
    void TakeEvents(std::vector<BatchEvent>& events);
    // Hands taken events back once shown: the worker frees them, so that the heap blocks a
    // thread allocated go back to that thread's own heap without a lock shared by both.
    void GiveBack(std::vector<BatchEvent>& events);
    // Blocks until a good number of events, or the last one, wait in the queue.
    void WaitForEvents();

private:
    // One step of the walk waiting to be shown; a file's is converted by whichever converter
    // takes it first.
    struct Step {
        enum class State { Waiting, Converting, Done };
        BatchEvent::Kind kind = BatchEvent::Kind::FolderEntered;  // or FileConverted for a file
        std::string path;
        ConvertedFile converted;
        State state = State::Waiting;
        bool begunShown = false;
    };
    class StepSource;

    void Work(std::vector<BatchItem> items);
    // The helper: converts the first waiting file ahead until the batch is over.
    void Help();
    // The first file no converter has taken; null when none (or the batch stops). Under aheadMutex_.
    Step* FirstWaiting();
    void ConvertStep(Step& step, std::unique_lock<std::mutex>& lock);
    void Queue(BatchEvent::Kind kind, std::string path = {}, ConvertedFile converted = {});

    FileConverter convert_;
    const int converters_;
    std::function<void()> onEnded_;
    std::atomic<bool> stopRequested_{false};
    std::mutex mutex_;
    std::condition_variable queued_;
    std::vector<BatchEvent> queue_;
    std::vector<BatchEvent> givenBack_;
    bool ended_ = false;  // the last event is queued

    std::mutex aheadMutex_;
    std::condition_variable aheadChanged_;
    std::deque<Step> ahead_;  // references stay valid while the ends change
    bool over_ = false;       // the helper ends

    std::thread helper_;
    std::thread worker_;  // last: starts when everything else is ready
};

// Hands the memory that freed conversions left in the heap back to the system: one heavy file
// would otherwise keep the idle tool at its peak size.
void HandFreedMemoryBack();
