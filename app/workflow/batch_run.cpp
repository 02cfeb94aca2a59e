#include "app/workflow/batch_run.h"

#include <sys/stat.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "walk/torrent_walk.h"

namespace {

// A waiting thread wakes for this many events at once, not for each: a wake per event costs
// more than the event.
constexpr size_t kEventsPerWake = 256;

}  // namespace

BatchRun::BatchRun(std::vector<BatchItem> items, FileConverter convert, std::function<void()> ended)
    : convert_(std::move(convert)),
      onEnded_(std::move(ended)),
      worker_([this, items = std::move(items)] { Work(items); })
{
}

BatchRun::~BatchRun()
{
    RequestStop();
    worker_.join();
}

void BatchRun::TakeEvents(std::vector<BatchEvent>& events)
{
    std::lock_guard lock(mutex_);
    if (events.empty()) {
        events.swap(queue_);  // the common case: no copy, and the queue's buffer comes back
        return;
    }
    for (BatchEvent& event : queue_)
        events.push_back(std::move(event));
    queue_.clear();
}

void BatchRun::GiveBack(std::vector<BatchEvent>& events)
{
    std::lock_guard lock(mutex_);
    if (givenBack_.empty())
        givenBack_.swap(events);
    // else the worker has not freed the last ones yet: these go with the caller's
}

void BatchRun::WaitForEvents()
{
    std::unique_lock lock(mutex_);
    queued_.wait(lock, [this] { return queue_.size() >= kEventsPerWake || ended_; });
}

void BatchRun::Work(const std::vector<BatchItem>& items)
{
    for (const BatchItem& item : items) {
        if (stopRequested_)
            break;
        struct stat info {};
        const bool found = item.kind == BatchItem::Kind::Any && stat(item.path.c_str(), &info) == 0;
        if (item.kind == BatchItem::Kind::Folder || (found && S_ISDIR(info.st_mode)))
            Walk(item.path);
        else if (!found || S_ISREG(info.st_mode))
            Convert(item.path);  // one that is missing gets the rows of a file that did not load
        // FIFOs, sockets and devices are passed over, as the walk passes them: opening a FIFO
        // would hold the batch until a writer comes.
    }
    const bool stopped = stopRequested_;
    HandFreedMemoryBack();
    Queue(stopped ? BatchEvent::Kind::Stopped : BatchEvent::Kind::Ended);
    if (onEnded_)
        onEnded_();
}

void BatchRun::Walk(const std::string& folder)
{
    TorrentWalk walk(folder);
    WalkStep step;
    while (!stopRequested_ && walk.Next(step)) {
        switch (step.kind) {
        case WalkStep::Kind::FolderEntered:
            Queue(BatchEvent::Kind::FolderEntered, std::move(step.path));
            break;
        case WalkStep::Kind::FolderFilesDone:
            Queue(BatchEvent::Kind::FolderFilesDone);
            break;
        case WalkStep::Kind::File:
            Convert(step.path);
            break;
        }
    }
}

void BatchRun::Convert(const std::string& path)
{
    Queue(BatchEvent::Kind::FileBegun, path);
    Queue(BatchEvent::Kind::FileConverted, {}, convert_(path));
}

void BatchRun::Queue(BatchEvent::Kind kind, std::string path, ConvertedFile converted)
{
    const bool last = kind == BatchEvent::Kind::Ended || kind == BatchEvent::Kind::Stopped;
    bool wake = false;
    std::vector<BatchEvent> shown;
    {
        std::lock_guard lock(mutex_);
        shown.swap(givenBack_);  // freed below, outside the lock
        queue_.push_back({kind, std::move(path), std::move(converted)});
        ended_ = ended_ || last;
        wake = last || queue_.size() == kEventsPerWake;
    }
    if (wake)
        queued_.notify_all();
}

void HandFreedMemoryBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
