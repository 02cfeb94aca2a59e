#include "batch/background_batch.h"

#include <new>

namespace {

// A waiting thread wakes for this many events at once, not for each: a wake per event costs
// more than the event.
constexpr size_t kEventsPerWake = 256;

}  // namespace

class BackgroundBatch::QueueSink final : public BatchSink {
public:
    explicit QueueSink(BackgroundBatch& owner) : owner_(owner) {}

    void FolderEntered(const std::string& folder) override { Queue(BatchEvent::Kind::FolderEntered, folder); }
    void FolderUnreadable(const std::string& folder, int error) override
    {
        owner_.Queue({BatchEvent::Kind::FolderUnreadable, folder, error, nullptr});
    }
    void KernelFolderSkipped(const std::string& folder) override
    {
        Queue(BatchEvent::Kind::KernelFolderSkipped, folder);
    }
    void FolderFilesDone(const std::string& folder) override { Queue(BatchEvent::Kind::FolderFilesDone, folder); }
    void FileBegun(const std::string& path) override { Queue(BatchEvent::Kind::FileBegun, path); }
    void FileDone(std::string path, std::unique_ptr<FileResult> result) override
    {
        owner_.Queue({BatchEvent::Kind::FileDone, std::move(path), 0, std::move(result)});
    }
    void FileBegunAndDone(std::string path, std::unique_ptr<FileResult> result) override
    {
        owner_.Queue({BatchEvent::Kind::FileBegunAndDone, std::move(path), 0, std::move(result)});
    }

private:
    void Queue(BatchEvent::Kind kind, const std::string& path) { owner_.Queue({kind, path, 0, nullptr}); }

    BackgroundBatch& owner_;
};

BackgroundBatch::BackgroundBatch(InputSource inputs, BatchConverter convert, BatchOptions options,
                                 std::function<void()> ended, BatchRelayMaker makeRelay)
    : batch_(std::move(inputs), std::move(convert), options), onEnded_(std::move(ended)),
      makeRelay_(std::move(makeRelay)), thread_([this] {
          QueueSink sink(*this);
          BatchEnd end = BatchEnd::Stopped;
          try {
              std::unique_ptr<BatchRelay> relay = makeRelay_ ? makeRelay_(sink) : nullptr;
              try {
                  end = batch_.Run(relay != nullptr ? static_cast<BatchSink&>(*relay) : sink);
              } catch (const std::bad_alloc&) {
                  end = BatchEnd::Stopped;
              }
              if (relay != nullptr)
                  relay->Finish(end);
          } catch (const std::bad_alloc&) {
              // The walk (or the relay) ran out of memory with nothing in flight to give it
              // back: the batch ends as if stopped, with what it has shown.
          }
          ReturnFreedMemory();
          Queue({end == BatchEnd::Stopped ? BatchEvent::Kind::Stopped : BatchEvent::Kind::Ended, {}, 0, nullptr});
          if (onEnded_)
              onEnded_();
      })
{
}

BackgroundBatch::~BackgroundBatch()
{
    batch_.RequestStop();
    thread_.join();
}

void BackgroundBatch::TakeEvents(std::vector<BatchEvent>& events)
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

void BackgroundBatch::GiveBack(std::vector<BatchEvent>& events)
{
    std::lock_guard lock(mutex_);
    if (givenBack_.empty())
        givenBack_.swap(events);
    // else the batch's thread has not freed the last ones yet: these go with the caller's
}

void BackgroundBatch::WaitForEvents()
{
    std::unique_lock lock(mutex_);
    queued_.wait(lock, [this] { return queue_.size() >= kEventsPerWake || ended_; });
}

void BackgroundBatch::Queue(BatchEvent event)
{
    const bool last = event.kind == BatchEvent::Kind::Ended || event.kind == BatchEvent::Kind::Stopped;
    bool wake = false;
    std::vector<BatchEvent> shown;
    {
        std::lock_guard lock(mutex_);
        shown.swap(givenBack_);  // freed below, outside the lock
        queue_.push_back(std::move(event));
        ended_ = ended_ || last;
        wake = last || queue_.size() == kEventsPerWake;
    }
    if (wake)
        queued_.notify_all();
}
