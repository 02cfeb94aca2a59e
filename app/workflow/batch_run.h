#pragma once
// One batch conversion on a worker thread: the walk of each folder and the conversion of each
// file run there, and what they give (the folder entered, the file begun, the file's rows, the
// end) waits in a queue, in order, until the window's thread takes it. The worker never touches
// the window. Qt-free.

#include <atomic>
#include <condition_variable>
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

class BatchRun final {
public:
    // Starts the worker at once. `convert` runs on the worker for each file; `ended` too, once,
    // right after the last event was queued (to wake the window's thread).
    BatchRun(std::vector<BatchItem> items, FileConverter convert, std::function<void()> ended);
    // Waits for the worker.
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The worker stops after the file in hand, and queues Stopped.
    void RequestStop() { stopRequested_ = true; }
    // Appends the events queued since the last call to `events`, in order.
    void TakeEvents(std::vector<BatchEvent>& events);
    // Hands taken events back once shown: the worker frees them, so that the heap blocks a
    // thread allocated go back to that thread's own heap without a lock shared by both.
    void GiveBack(std::vector<BatchEvent>& events);
    // Blocks until a good number of events, or the last one, wait in the queue.
    void WaitForEvents();

private:
    void Work(const std::vector<BatchItem>& items);
    void Walk(const std::string& folder);
    void Convert(const std::string& path);
    void Queue(BatchEvent::Kind kind, std::string path = {}, ConvertedFile converted = {});

    FileConverter convert_;
    std::function<void()> onEnded_;
    std::atomic<bool> stopRequested_{false};
    std::mutex mutex_;
    std::condition_variable queued_;
    std::vector<BatchEvent> queue_;
    std::vector<BatchEvent> givenBack_;
    bool ended_ = false;  // the last event is queued
    std::thread worker_;  // last: starts when everything else is ready
};

// Hands the memory that freed conversions left in the heap back to the system: one heavy file
// would otherwise keep the idle tool at its peak size.
void HandFreedMemoryBack();
