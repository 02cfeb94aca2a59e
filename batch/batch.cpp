#include "batch/batch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <new>

namespace {

// Files in flight per thread: enough that a slow file does not leave the other threads idle.
constexpr size_t kFilesPerThread = 16;
// However many threads: each file in flight may hold its folder open.
constexpr size_t kMostFiles = 256;
// Steps in flight of any kind: a tree of empty folders gives steps without files.
constexpr size_t kMostSteps = 4096;
constexpr auto kIdleTick = std::chrono::milliseconds(100);

}  // namespace

Batch::Batch(InputSource inputs, BatchConverter convert, BatchOptions options)
    : steps_(std::move(inputs), options.passOverSpecialFiles), convert_(std::move(convert)), options_([&options] {
          options.threads = std::max(options.threads, 1);
          return options;
      }()),
      fileCapacity_(std::min(static_cast<size_t>(options_.threads) * kFilesPerThread, kMostFiles)),
      // With room in the budget for as many of the largest files as there are threads, no file
      // can overdraw it: its size need not be looked up.
      needSizes_(options_.threads > 1 && options_.memoryBudget != 0 &&
                 (options_.largestFileRead == 0 ||
                  options_.memoryBudget / static_cast<uint64_t>(options_.threads) < options_.largestFileRead))
{
}

Batch::~Batch()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    workChanged_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void Batch::RequestStop()
{
    stopRequested_ = true;
    {
        std::lock_guard lock(mutex_);  // a thread about to wait sees the request, or gets woken
    }
    driverWakes_.notify_all();
}

BatchEnd Batch::Run(BatchSink& sink)
{
    for (int i = 1; i < options_.threads; ++i)
        workers_.emplace_back([this] { Work(); });
    Lock lock(mutex_);
    for (;;) {
        Fill(lock);
        if (!HandBack(lock, sink))
            break;
        if (window_.empty()) {
            if (walkDone_ || stopRequested_)
                break;
            continue;
        }
        Slot& front = window_.front();  // a file not done yet
        if (!front.begunGiven) {
            front.begunGiven = true;
            lock.unlock();
            sink.FileBegun(front.step.path);  // only this thread changes the path or pops the slot
            lock.lock();
            continue;
        }
        if (Slot* slot = TakeFile(lock)) {
            Convert(*slot, lock);
            continue;
        }
        driverWaiting_ = true;
        const bool woken = driverWakes_.wait_for(lock, kIdleTick) == std::cv_status::no_timeout;
        driverWaiting_ = false;
        if (!woken) {
            lock.unlock();
            sink.Idle();
            lock.lock();
        }
    }
    closing_ = true;
    lock.unlock();
    workChanged_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();  // after the file in its hand
    workers_.clear();
    window_.clear();
    return stopRequested_ ? BatchEnd::Stopped : BatchEnd::Ended;
}

void Batch::Work()
{
    Lock lock(mutex_);
    while (!closing_) {
        if (Slot* slot = TakeFile(lock)) {
            Convert(*slot, lock);
            continue;
        }
        ++idleWorkers_;
        workChanged_.wait(lock);
        --idleWorkers_;
    }
}

void Batch::Fill(Lock& lock)
{
    while (!walkDone_ && !stopRequested_ && files_ < fileCapacity_ && window_.size() < kMostSteps) {
        lock.unlock();
        WalkStep step;
        const bool more = steps_.Next(step);
        lock.lock();
        if (!more) {
            walkDone_ = true;
            break;
        }
        const bool file = step.kind == WalkStep::Kind::File;
        window_.emplace_back().step = std::move(step);
        if (file) {
            ++files_;
            if (idleWorkers_ > 0)
                workChanged_.notify_one();
        }
    }
}

bool Batch::HandBack(Lock& lock, BatchSink& sink)
{
    while (!window_.empty()) {
        if (stopRequested_ && LastBegunFile() < 0)
            return false;  // nothing in hand before the first file not begun: the rest goes
        Slot& front = window_.front();
        if (front.IsFile() && front.state != Slot::State::Done)
            return true;
        Slot slot = std::move(front);
        window_.pop_front();
        ++firstIndex_;
        files_ -= slot.IsFile() ? 1 : 0;
        lock.unlock();
        const std::string& path = slot.step.path;
        switch (slot.step.kind) {
        case WalkStep::Kind::FolderEntered:
            sink.FolderEntered(path);
            break;
        case WalkStep::Kind::FolderUnreadable:
            sink.FolderUnreadable(path, slot.step.error);
            break;
        case WalkStep::Kind::KernelFolderSkipped:
            sink.KernelFolderSkipped(path);
            break;
        case WalkStep::Kind::FolderFilesDone:
            sink.FolderFilesDone(path);
            break;
        case WalkStep::Kind::File:
            if (!slot.begunGiven)
                sink.FileBegun(path);
            sink.FileDone(std::move(slot.step.path), std::move(slot.result));
            break;
        }
        slot = {};  // its folder and result are freed outside the lock
        lock.lock();
    }
    return true;
}

long Batch::LastBegunFile() const
{
    long last = -1;
    for (size_t i = 0; i < window_.size(); ++i) {
        const Slot& slot = window_[i];
        if (!slot.IsFile())
            continue;
        if (slot.state != Slot::State::Converting && slot.state != Slot::State::Done)
            break;
        last = static_cast<long>(i);
    }
    return last;
}

Batch::Slot* Batch::TakeFile(Lock& lock)
{
    if (stopRequested_)
        return nullptr;
    if (sized_ > 0) {
        for (Slot& slot : window_) {
            if (slot.IsFile() && slot.state == Slot::State::Sized && Fits(slot.bytes)) {
                --sized_;
                Start(slot);
                return &slot;
            }
        }
    }
    for (;;) {
        uint64_t index = std::max(nextWaiting_, firstIndex_);
        const uint64_t end = firstIndex_ + window_.size();
        while (index < end) {
            const Slot& slot = window_[index - firstIndex_];
            if (slot.IsFile() && slot.state == Slot::State::Waiting)
                break;
            ++index;
        }
        nextWaiting_ = index;
        if (index == end)
            return nullptr;
        Slot& slot = window_[index - firstIndex_];
        ++nextWaiting_;
        if (!needSizes_) {
            Start(slot);
            return &slot;
        }
        slot.state = Slot::State::Sizing;  // stays in place while the lock is released
        lock.unlock();
        const uint64_t bytes = SizeOf(slot.step);
        lock.lock();
        slot.bytes = bytes;
        if (!stopRequested_ && Fits(bytes)) {
            Start(slot);
            return &slot;
        }
        slot.state = Slot::State::Sized;
        ++sized_;
        if (stopRequested_)
            return nullptr;
    }
}

bool Batch::Fits(uint64_t bytes) const
{
    return options_.memoryBudget == 0 || converting_ == 0 || bytesConverting_ + bytes <= options_.memoryBudget;
}

void Batch::Start(Slot& slot)
{
    slot.state = Slot::State::Converting;
    ++converting_;
    bytesConverting_ += slot.bytes;
}

void Batch::Convert(Slot& slot, Lock& lock)
{
    const WalkStep& step = slot.step;
    const FileToConvert file{step.path, step.folder != nullptr ? step.folder->Fd() : AT_FDCWD,
                             step.path.c_str() + step.nameOffset};
    lock.unlock();
    std::unique_ptr<FileResult> result;
    try {
        result = convert_(file);
    } catch (const std::bad_alloc&) {
        result.reset();  // the caller tells the file as out of memory; the batch goes on
    }
    lock.lock();
    slot.result = std::move(result);
    slot.state = Slot::State::Done;
    --converting_;
    bytesConverting_ -= slot.bytes;
    // The running thread waits for the front file; a file waiting for the budget for any end.
    if (driverWaiting_ && (&slot == &window_.front() || sized_ > 0))
        driverWakes_.notify_one();
    if (sized_ > 0 && idleWorkers_ > 0)
        workChanged_.notify_all();
}

uint64_t Batch::SizeOf(const WalkStep& step) const
{
    struct stat status {};
    const int folderFd = step.folder != nullptr ? step.folder->Fd() : AT_FDCWD;
    if (fstatat(folderFd, step.path.c_str() + step.nameOffset, &status, 0) != 0 || !S_ISREG(status.st_mode))
        return 0;  // the converter opens nothing, or says why
    const auto bytes = static_cast<uint64_t>(status.st_size);
    return options_.largestFileRead != 0 && bytes > options_.largestFileRead ? 0 : bytes;
}
