#pragma once
// Files converted on worker threads and handed back in the order they were added. At most a
// fixed number of files is in flight, added but not yet handed back, so memory stays the same
// however many files a batch has.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What one converted file gives the program's output.
struct ConvertedOutput {
    std::string out;  // for standard output
    std::string err;  // for standard error
    bool converted = true;
};

// Where the results go, on the thread that adds files.
class BatchSink {
public:
    virtual ~BatchSink() = default;
    // The next file in order.
    virtual void Take(ConvertedOutput&& output) = 0;
    // Called now and then (about every 100 ms) while waiting for a file.
    virtual void Idle() = 0;
};

class OrderedBatch final {
public:
    using Convert = std::function<ConvertedOutput(const std::string& path)>;

    // `jobs` threads convert: the adding thread and jobs - 1 workers.
    OrderedBatch(int jobs, Convert convert, BatchSink& sink);
    // Waits for the workers; call Finish first to hand back every file.
    ~OrderedBatch();
    OrderedBatch(const OrderedBatch&) = delete;
    OrderedBatch& operator=(const OrderedBatch&) = delete;

    // Queues a file; hands back the files that are done and next in order, and when the window
    // of files in flight is full waits for the oldest.
    void Add(std::string path);
    // Waits for every file added and hands each back in order.
    void Finish();

private:
    struct Slot {
        std::string path;
        ConvertedOutput output;
        bool done = false;
    };

    void Work();
    bool HasUntaken() const { return nextToTake_ < firstIndex_ + window_.size(); }
    // Converts the next file not yet taken (there must be one), releasing `lock` meanwhile;
    // true when that file is the front one.
    bool ConvertOne(std::unique_lock<std::mutex>& lock);
    // Hands back finished files at the front; with `wait`, first waits for the front one.
    // Called with `lock` held; releases it while the sink runs.
    void HandBack(std::unique_lock<std::mutex>& lock, bool wait);
    void Stop();

    Convert convert_;
    BatchSink& sink_;
    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable workAdded_;
    std::condition_variable workDone_;
    std::deque<Slot> window_;  // the files in flight, oldest first
    size_t firstIndex_ = 0;    // the number of the front slot since the batch began
    size_t nextToTake_ = 0;    // the number of the next slot a worker takes
    bool closing_ = false;
    bool adderWaiting_ = false;  // the adding thread waits for the front file
    int idleWorkers_ = 0;
    std::vector<std::thread> workers_;
};
