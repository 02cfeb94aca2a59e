#pragma once
// A batch on a thread of its own, for a program whose own thread must stay free (the window):
// the steps wait in a queue, in order, until that thread takes them. Qt-free.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch.h"

struct BatchEvent {
    enum class Kind {
        FolderEntered,        // path: the folder, ending in "/"
        FolderUnreadable,     // path: the folder just entered; error: the errno
        KernelFolderSkipped,  // path: a kernel folder not entered
        FolderFilesDone,      // path: the folder whose own files are all given
        FileBegun,            // path: the file next in order, being converted
        FileDone,             // path: the file; result: what the converter made of it (null: out of memory)
        FileBegunAndDone,     // FileBegun and FileDone of one file in one
        Ended,                // every input is done; nothing follows
        Stopped,              // stopped on request (or when the walk ran out of memory); nothing follows
    };
    Kind kind = Kind::Ended;
    std::string path;
    int error = 0;
    std::unique_ptr<FileResult> result;
};

// Stands between a background batch and its queue, on the batch's thread: each step goes through
// it first (it passes them on to the queue's sink it was made with), and Finish runs after the
// last one, before the batch's end is queued. For work that follows the walk's order and must
// not hold up the thread that takes the events (the window's cache).
class BatchRelay : public BatchSink {
public:
    virtual void Finish(BatchEnd end) = 0;
};
// Makes the relay on the batch's thread before the batch runs; null for none.
using BatchRelayMaker = std::function<std::unique_ptr<BatchRelay>(BatchSink& queue)>;

class BackgroundBatch final {
public:
    // Starts the batch at once on a thread of its own, which converts too. `ended` runs on that
    // thread, once, right after the last event was queued (to wake the taking thread); the
    // memory freed by the conversions is handed back to the system before.
    BackgroundBatch(InputSource inputs, BatchConverter convert, BatchOptions options, std::function<void()> ended,
                    BatchRelayMaker makeRelay = {});
    // Stops the batch and waits for the files in hand.
    ~BackgroundBatch();
    BackgroundBatch(const BackgroundBatch&) = delete;
    BackgroundBatch& operator=(const BackgroundBatch&) = delete;

    // The batch stops after the files in hand, and queues Stopped.
    void RequestStop() { batch_.RequestStop(); }
    // Appends the events queued since the last call to `events`, in order.
    void TakeEvents(std::vector<BatchEvent>& events);
    // Hands taken events back once shown: the batch's thread frees them, so that the heap blocks
    // a thread allocated go back to that thread's own heap without a lock shared by both.
    void GiveBack(std::vector<BatchEvent>& events);
    // Blocks until a good number of events, or the last one, wait in the queue.
    void WaitForEvents();

private:
    class QueueSink;

    void Queue(BatchEvent event);

    Batch batch_;
    std::function<void()> onEnded_;
    BatchRelayMaker makeRelay_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::vector<BatchEvent> queue_;
    std::vector<BatchEvent> givenBack_;
    bool ended_ = false;  // the last event is queued
    std::thread thread_;  // last: starts when everything else is ready
};
