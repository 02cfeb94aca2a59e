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
    : steps_(std::move(inputs), options.passOverSpecialFiles, options.takesFile), convert_(std::move(convert)),
      options_([&options] {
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
    ClearUpperVectorState();  // before the workers start: they begin with this thread's registers
    if (options_.threads > 1)
        ShareOneHeapUnderAddressLimit();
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
    ClearUpperVectorState();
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
        // The slot first, so that a step the walk made is never lost for want of a place.
        Slot* slot = nullptr;
        bool more = false;
        try {
            slot = &window_.emplace_back();  // not a file until it is filled: no thread takes it
            filling_ = true;
            lock.unlock();
            more = steps_.Next(slot->step, slot->given);
            lock.lock();
        } catch (const std::bad_alloc&) {
            if (!lock.owns_lock())
                lock.lock();
            if (slot != nullptr)
                window_.pop_back();
            filling_ = false;
            if (window_.empty() && converting_ == 0)
                throw;  // nothing in flight will give memory back
            return;     // the walk makes the same step again once steps in flight are handed back
        }
        filling_ = false;
        if (!more) {
            window_.pop_back();
            walkDone_ = true;
            break;
        }
        slot->isFile = slot->step.kind == WalkStep::Kind::File;
        if (slot->isFile) {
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
            if (slot.begunGiven)
                sink.FileDone(std::move(slot.step.path), std::move(slot.result));
            else
                sink.FileBegunAndDone(std::move(slot.step.path), std::move(slot.result));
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
    if (stopRequested_ || aloneRunning_)
        return nullptr;
    if (sized_ > 0) {
        for (Slot& slot : window_) {
            if (slot.IsFile() && slot.state == Slot::State::Sized && Fits(slot.bytes, slot.alone)) {
                --sized_;
                aloneWaiting_ -= slot.alone ? 1 : 0;
                Start(slot);
                return &slot;
            }
        }
    }
    if (aloneWaiting_ > 0)
        return nullptr;  // no file begins before the one waiting to run alone
    for (;;) {
        uint64_t index = std::max(nextWaiting_, firstIndex_);
        const uint64_t end = firstIndex_ + window_.size() - (filling_ ? 1 : 0);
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
        if (!stopRequested_ && Fits(bytes, false)) {
            Start(slot);
            return &slot;
        }
        slot.state = Slot::State::Sized;
        ++sized_;
        if (stopRequested_)
            return nullptr;
    }
}

bool Batch::Fits(uint64_t bytes, bool alone) const
{
    if (aloneRunning_ || (!alone && aloneWaiting_ > 0))
        return false;
    if (alone || converting_ == 0)
        return converting_ == 0;
    return options_.memoryBudget == 0 || bytesConverting_ + bytes <= options_.memoryBudget;
}

void Batch::Start(Slot& slot)
{
    slot.state = Slot::State::Converting;
    ++converting_;
    bytesConverting_ += slot.bytes;
    aloneRunning_ = slot.alone;
    slot.convertingAtStart = converting_;
    slot.startsBefore = starts_++;
}

void Batch::Convert(Slot& slot, Lock& lock)
{
    const WalkStep& step = slot.step;
    const FileToConvert file{step.path, step.folder != nullptr ? step.folder->Fd() : AT_FDCWD,
                             step.path.c_str() + step.nameOffset, slot.given == BatchInput::Kind::StandardInput,
                             slot.given == BatchInput::Kind::Listed};
    lock.unlock();
    std::unique_ptr<FileResult> result;
    bool outOfMemory = false;
    try {
        result = convert_(file);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;  // what the conversion took is freed by now
    }
    lock.lock();
    --converting_;
    bytesConverting_ -= slot.bytes;
    if (slot.alone)
        aloneRunning_ = false;
    const bool besideOthers = slot.convertingAtStart > 1 || starts_ != slot.startsBefore + 1;
    if (outOfMemory && besideOthers && !slot.alone) {
        slot.alone = true;  // again, with the whole memory to itself
        slot.state = Slot::State::Sized;
        ++sized_;
        ++aloneWaiting_;
    } else {
        slot.result = std::move(result);  // null when it ran out of memory alone
        slot.state = Slot::State::Done;
    }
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
