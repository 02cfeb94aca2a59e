#include "cli/ordered_batch.h"

#include <chrono>

namespace {

// Files in flight per job: enough that a slow file does not leave the other jobs idle.
constexpr size_t kSlotsPerJob = 16;
constexpr auto kIdleTick = std::chrono::milliseconds(100);

}  // namespace

// The adding thread is one of the jobs: when it would wait, it converts a file itself, so
// `jobs` threads convert and no thread sleeps while there is work.
OrderedBatch::OrderedBatch(int jobs, Convert convert, BatchSink& sink)
    : convert_(std::move(convert)), sink_(sink), capacity_(static_cast<size_t>(jobs) * kSlotsPerJob)
{
    for (int i = 1; i < jobs; ++i)
        workers_.emplace_back([this] { Work(); });
}

OrderedBatch::~OrderedBatch()
{
    Stop();
}

void OrderedBatch::Stop()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    workAdded_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void OrderedBatch::Add(std::string path)
{
    if (workers_.empty()) {
        sink_.Take(convert_(path));
        sink_.Idle();
        return;
    }
    std::unique_lock lock(mutex_);
    HandBack(lock, false);
    while (window_.size() >= capacity_)
        HandBack(lock, true);
    window_.push_back({std::move(path), {}, false});
    const bool wake = idleWorkers_ > 0;
    lock.unlock();
    if (wake)
        workAdded_.notify_one();
}

void OrderedBatch::Finish()
{
    std::unique_lock lock(mutex_);
    while (!window_.empty())
        HandBack(lock, true);
    lock.unlock();
    Stop();
}

bool OrderedBatch::ConvertOne(std::unique_lock<std::mutex>& lock)
{
    const size_t index = nextToTake_++;
    const std::string path = std::move(window_[index - firstIndex_].path);
    lock.unlock();
    ConvertedOutput output = convert_(path);
    lock.lock();
    Slot& slot = window_[index - firstIndex_];
    slot.output = std::move(output);
    slot.done = true;
    return index == firstIndex_;
}

void OrderedBatch::HandBack(std::unique_lock<std::mutex>& lock, bool wait)
{
    if (wait && !window_.front().done && HasUntaken()) {
        (void)ConvertOne(lock);
    } else if (wait && !window_.front().done) {
        // Every file in flight is taken: wait for the front one.
        adderWaiting_ = true;
        const bool done = workDone_.wait_for(lock, kIdleTick, [this] { return window_.front().done; });
        adderWaiting_ = false;
        if (!done) {
            lock.unlock();
            sink_.Idle();
            lock.lock();
            return;
        }
    }
    while (!window_.empty() && window_.front().done) {
        ConvertedOutput output = std::move(window_.front().output);
        window_.pop_front();
        ++firstIndex_;
        lock.unlock();
        sink_.Take(std::move(output));
        lock.lock();
    }
}

void OrderedBatch::Work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        ++idleWorkers_;
        workAdded_.wait(lock, [this] { return closing_ || HasUntaken(); });
        --idleWorkers_;
        if (!HasUntaken())
            return;  // closing, and nothing left to take
        // Only the front file lets the adding thread go on; it waits for no other.
        if (ConvertOne(lock) && adderWaiting_)
            workDone_.notify_one();
    }
}
