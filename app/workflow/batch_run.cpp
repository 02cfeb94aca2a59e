#include "app/workflow/batch_run.h"

#include <sys/stat.h>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>

#include "walk/torrent_walk.h"

namespace {

// A waiting thread wakes for this many events at once, not for each: a wake per event costs
// more than the event.
constexpr size_t kEventsPerWake = 256;
// How far ahead of the shown files the converters may go, in files and in steps.
constexpr size_t kFilesAhead = 32;
constexpr size_t kStepsAhead = 1024;

}  // namespace

// The steps of the whole batch: each path's walk, or the path as one file.
class BatchRun::StepSource final {
public:
    explicit StepSource(std::vector<BatchItem> items) : items_(std::move(items)) {}

    bool Next(Step& step)
    {
        WalkStep walked;
        for (;;) {
            if (walk_ != nullptr && walk_->Next(walked)) {
                switch (walked.kind) {
                case WalkStep::Kind::FolderEntered:
                    step.kind = BatchEvent::Kind::FolderEntered;
                    break;
                case WalkStep::Kind::FolderFilesDone:
                    step.kind = BatchEvent::Kind::FolderFilesDone;
                    break;
                case WalkStep::Kind::File:
                    step.kind = BatchEvent::Kind::FileConverted;
                    break;
                case WalkStep::Kind::FolderUnreadable:
                case WalkStep::Kind::KernelFolderSkipped:
                    continue;  // the window shows neither
                }
                step.path = std::move(walked.path);
                return true;
            }
            walk_.reset();
            if (next_ == items_.size())
                return false;
            const BatchItem& item = items_[next_++];
            struct stat info {};
            const bool found = item.kind == BatchItem::Kind::Any && stat(item.path.c_str(), &info) == 0;
            if (item.kind == BatchItem::Kind::Folder || (found && S_ISDIR(info.st_mode))) {
                walk_ = std::make_unique<TorrentWalk>(item.path);
            } else if (!found || S_ISREG(info.st_mode)) {
                // One that is missing gets the rows of a file that did not load.
                step.kind = BatchEvent::Kind::FileConverted;
                step.path = item.path;
                return true;
            }
            // FIFOs, sockets and devices are passed over, as the walk passes them: opening a
            // FIFO would hold the batch until a writer comes.
        }
    }

private:
    std::vector<BatchItem> items_;
    size_t next_ = 0;
    std::unique_ptr<TorrentWalk> walk_;
};

BatchRun::BatchRun(std::vector<BatchItem> items, FileConverter convert, std::function<void()> ended, int converters)
    : convert_(std::move(convert)), converters_(converters), onEnded_(std::move(ended)),
      worker_([this, items = std::move(items)]() mutable { Work(std::move(items)); })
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

int DefaultConverters()
{
    return std::thread::hardware_concurrency() > 1 ? 2 : 1;
}

void HandFreedMemoryBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void BatchRun::Work(std::vector<BatchItem> items)
{
    if (converters_ > 1)
        helper_ = std::thread([this] { Help(); });
    StepSource source(std::move(items));
    bool sourceDone = false;
    size_t filesAhead = 0;
    std::unique_lock lock(aheadMutex_);
    for (;;) {
        // Walk ahead, outside the lock: only this thread changes the deque's length.
        while (!sourceDone && !stopRequested_ && filesAhead < kFilesAhead && ahead_.size() < kStepsAhead) {
            lock.unlock();
            Step step;
            sourceDone = !source.Next(step);
            lock.lock();
            if (sourceDone)
                break;
            filesAhead += step.kind == BatchEvent::Kind::FileConverted ? 1 : 0;
            ahead_.push_back(std::move(step));
            aheadChanged_.notify_all();
        }
        if (ahead_.empty())
            break;
        Step& front = ahead_.front();
        const bool file = front.kind == BatchEvent::Kind::FileConverted;
        if (stopRequested_ && (!file || front.state == Step::State::Waiting)) {
            // Stopping: only the files in hand are still shown, without the steps between.
            const bool inHand = std::any_of(ahead_.begin(), ahead_.end(), [](const Step& step) {
                return step.kind == BatchEvent::Kind::FileConverted && step.state != Step::State::Waiting;
            });
            if (!inHand)
                break;
            filesAhead -= file ? 1 : 0;
            ahead_.pop_front();
            continue;
        }
        if (!file) {
            Step step = std::move(front);
            ahead_.pop_front();
            lock.unlock();
            Queue(step.kind, std::move(step.path));
            lock.lock();
            continue;
        }
        if (!front.begunShown && front.state != Step::State::Done) {
            front.begunShown = true;
            const std::string path = front.path;
            lock.unlock();
            Queue(BatchEvent::Kind::FileBegun, path);
            lock.lock();
        }
        if (front.state == Step::State::Waiting) {
            ConvertStep(front, lock);
        } else if (front.state == Step::State::Converting) {
            // The helper has it: convert the next waiting file meanwhile, or wait.
            if (Step* next = FirstWaiting())
                ConvertStep(*next, lock);
            else
                aheadChanged_.wait(lock);
            continue;
        }
        Step step = std::move(ahead_.front());
        ahead_.pop_front();
        --filesAhead;
        lock.unlock();
        if (!step.begunShown)
            Queue(BatchEvent::Kind::FileBegun, step.path);
        Queue(BatchEvent::Kind::FileConverted, {}, std::move(step.converted));
        lock.lock();
    }
    over_ = true;
    aheadChanged_.notify_all();
    lock.unlock();
    if (helper_.joinable())
        helper_.join();  // after the file in its hand
    ahead_.clear();

    const bool stopped = stopRequested_;
    HandFreedMemoryBack();
    Queue(stopped ? BatchEvent::Kind::Stopped : BatchEvent::Kind::Ended);
    if (onEnded_)
        onEnded_();
}

void BatchRun::Help()
{
    std::unique_lock lock(aheadMutex_);
    while (!over_) {
        if (Step* step = FirstWaiting())
            ConvertStep(*step, lock);
        else
            aheadChanged_.wait(lock);
    }
}

BatchRun::Step* BatchRun::FirstWaiting()
{
    if (stopRequested_)
        return nullptr;
    for (Step& step : ahead_)
        if (step.kind == BatchEvent::Kind::FileConverted && step.state == Step::State::Waiting)
            return &step;
    return nullptr;
}

void BatchRun::ConvertStep(Step& step, std::unique_lock<std::mutex>& lock)
{
    step.state = Step::State::Converting;
    const std::string path = step.path;
    lock.unlock();
    ConvertedFile converted = convert_(path);
    lock.lock();
    step.converted = std::move(converted);
    step.state = Step::State::Done;
    aheadChanged_.notify_all();
}
