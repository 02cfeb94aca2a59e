#pragma once
// The batch engine of the window and the command line: walks the inputs, converts their files on
// several threads, and hands every step back in the walk's order, however the conversions
// overlap. No Qt.
//
// The thread that runs the batch walks, hands the steps to its sink and converts files too;
// `threads - 1` workers convert beside it. At most a fixed number of files is in flight (walked
// but not yet handed back), so memory stays flat on a tree of any size, and the bytes of the
// files being converted at once stay within a budget, so that two heavy files are not read
// together when they would not both fit (one file is always converted, whatever its size).

#include <fcntl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/batch_input.h"
#include "batch/batch_steps.h"
#include "batch/machine.h"

// One file to convert: open it as `name` relative to `folderFd`, which stays open until the
// conversion returns (AT_FDCWD and the whole path for a file given by its path).
struct FileToConvert {
    FileToConvert(std::string_view shownPath, int folder, const char* nameInFolder, bool isStandardInput = false,
                  bool isListed = false)
        : path(shownPath), folderFd(folder), name(nameInFolder), standardInput(isStandardInput), listed(isListed)
    {
    }
    // A file given by its path, which must outlive this.
    FileToConvert(const std::string& givenPath) : FileToConvert(givenPath, AT_FDCWD, givenPath.c_str()) {}

    std::string_view path;  // as given, or as the walk made it: for the caller's output
    int folderFd;
    const char* name;
    bool standardInput;  // a StandardInput input: no file to open, standard input to read
    bool listed;         // a Listed input: only a regular file is read
};

// What the caller's converter makes of one file; the caller's own type derives from it.
class FileResult {
public:
    virtual ~FileResult() = default;
};

// Runs on any of the batch's threads, several at once. When it throws std::bad_alloc while other
// files were converted beside it, the file is converted again alone, once nothing else is; when
// it throws alone, the file is handed back with a null result (the caller tells it as out of
// memory) and the batch goes on. A converter that meets an allocation it cannot make should
// throw std::bad_alloc, not hide it, so that the file gets its second chance.
using BatchConverter = std::function<std::unique_ptr<FileResult>(const FileToConvert& file)>;

// The steps of a batch in the walk's order, on the thread that runs it. Folder paths end in "/".
class BatchSink {
public:
    virtual ~BatchSink() = default;
    virtual void FolderEntered(const std::string& /*folder*/) {}
    // The folder just entered cannot be opened or listed; `error` is the errno.
    virtual void FolderUnreadable(const std::string& /*folder*/, int /*error*/) {}
    // A folder of a kernel file system (proc, sysfs...), not entered.
    virtual void KernelFolderSkipped(const std::string& /*folder*/) {}
    // The folder's own files are all handed back; its subfolders come next.
    virtual void FolderFilesDone(const std::string& /*folder*/) {}
    // The file next in order is being converted (or is already); its FileDone follows.
    virtual void FileBegun(const std::string& /*path*/) {}
    // `result` is null when the converter ran out of memory. The path is the sink's to keep.
    virtual void FileDone(std::string path, std::unique_ptr<FileResult> result) = 0;
    // A file whose conversion was done by the time its turn came: FileBegun and FileDone at
    // once, for a sink that tells both in one step (a file's path copied once, not twice).
    virtual void FileBegunAndDone(std::string path, std::unique_ptr<FileResult> result)
    {
        FileBegun(path);
        FileDone(std::move(path), std::move(result));
    }
    // Now and then (about every 100 ms) while the batch waits for a file.
    virtual void Idle() {}
};

struct BatchOptions {
    int threads = AvailableCores();  // that convert, the one that runs the batch included
    // Bytes of files converted at once; 0 for no bound. Default: a sixteenth of the memory the
    // process can still take, as a file's decoded values and record can take more than ten
    // times its size (ten million small values: 30 MB on disk, 430 MB in memory).
    uint64_t memoryBudget = AvailableMemory() / 16;
    // The converter refuses larger files without reading them (0 when it has no such limit), so
    // they cost nothing; and when the budget holds `threads` files of this size, the sizes are
    // not looked up at all.
    uint64_t largestFileRead = 0;
    // A FIFO, socket or device given as a Path input is passed over instead of converted.
    bool passOverSpecialFiles = false;
    // The files a walk takes, by name: "*.torrent", or with archives those too.
    FileNameRule takesFile = IsTorrentFileName;
};

enum class BatchEnd {
    Ended,    // every input was handed back
    Stopped,  // stopped on request: what was handed back is a beginning of the walk
};

class Batch final {
public:
    Batch(InputSource inputs, BatchConverter convert, BatchOptions options);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Runs the batch to its end on the calling thread, once. After a stop request no conversion
    // begins; the files in hand are finished, and those in order up to the last of them are
    // handed back (the steps after it are not).
    BatchEnd Run(BatchSink& sink);
    // From any thread, at any time.
    void RequestStop();

private:
    struct Slot {
        enum class State {
            Waiting,     // not taken yet
            Sizing,      // a thread looks up its size
            Sized,       // waits for room in the budget, or to run alone
            Converting,  // in a thread's hand
            Done,
        };
        WalkStep step;
        State state = State::Waiting;
        uint64_t bytes = 0;  // of the budget, while it is converted
        bool begunGiven = false;
        BatchInput::Kind given = BatchInput::Kind::Folder;  // BatchSteps::Next's
        bool alone = false;                                 // ran out of memory beside others: runs again with none
        int convertingAtStart = 0;                          // conversions in hand when it began, itself included
        uint64_t startsBefore = 0;                          // conversions begun before it
        std::unique_ptr<FileResult> result;
        // Set under the lock once the running thread has filled `step`, which the others read
        // only for a file.
        bool isFile = false;
        [[nodiscard]] bool IsFile() const { return isFile; }
    };
    using Lock = std::unique_lock<std::mutex>;

    void Work();
    // Walks on until the window of steps in flight is full. When the walk runs out of memory it
    // stops here and makes the same step again next time; it throws std::bad_alloc only when no
    // step is in flight that could give memory back.
    void Fill(Lock& lock);
    // Hands back the steps at the front that are ready; false when a stop ends the batch here.
    bool HandBack(Lock& lock, BatchSink& sink);
    // A file this thread may convert now, taken; null when none. May release `lock`.
    Slot* TakeFile(Lock& lock);
    // Whether the file may begin now: the budget has room for `bytes` (or nothing is converted),
    // and no file runs alone; a file that runs alone begins when nothing else is converted.
    [[nodiscard]] bool Fits(uint64_t bytes, bool alone) const;
    void Start(Slot& slot);
    // Converts a taken file with `lock` released, and marks it done.
    void Convert(Slot& slot, Lock& lock);
    [[nodiscard]] uint64_t SizeOf(const WalkStep& step) const;
    // The index in window_ of the last file in hand or done before the first one not begun; -1
    // when none. What a stop still hands back.
    [[nodiscard]] long LastBegunFile() const;

    BatchSteps steps_;
    BatchConverter convert_;
    const BatchOptions options_;
    const size_t fileCapacity_;
    const bool needSizes_;
    std::atomic<bool> stopRequested_{false};

    std::mutex mutex_;
    std::condition_variable workChanged_;  // workers wait for a file they may take
    std::condition_variable driverWakes_;  // the running thread waits for the front file
    std::deque<Slot> window_;              // the steps in flight, in order; references stay valid
    uint64_t firstIndex_ = 0;              // the number of window_'s front step since the start
    uint64_t nextWaiting_ = 0;             // no file before this number is Waiting
    size_t files_ = 0;                     // file steps in window_
    size_t sized_ = 0;                     // files Sized, waiting for the budget
    int converting_ = 0;
    uint64_t bytesConverting_ = 0;
    uint64_t starts_ = 0;        // conversions begun so far
    bool aloneRunning_ = false;  // a file runs alone: no other begins
    size_t aloneWaiting_ = 0;    // files waiting to run alone: no other begins before them
    int idleWorkers_ = 0;
    bool driverWaiting_ = false;
    bool walkDone_ = false;
    bool filling_ = false;  // the last slot of window_ is being filled by the running thread
    bool closing_ = false;
    std::vector<std::thread> workers_;
};
