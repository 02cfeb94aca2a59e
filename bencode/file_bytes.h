#pragma once
// The bytes of one file read whole into memory, and why reading failed.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct stat;
struct timespec;

// Why a document gave no value: the file could not be read, or its bytes broke a rule.
enum class DecodeError : uint8_t {
    None,
    CannotOpen,        // systemError: errno of stat or open
    NotRegularFile,    // a folder, FIFO, device ... or a file that changed between stat and open
    TooLarge,          // more than kMaxFileSize bytes
    ReadError,         // systemError: errno of read
    ChangedWhileRead,  // the file's size, modification time or status-change time moved while it was read
    EmptyFile,         // no bytes at all
    NotBencode,        // offset: the byte where decoding stopped, -1 when unknown
    DuplicateKey,      // offset: a key that a dictionary inside the document repeats, which
                       // derails its parent (the canonical size leaves the first value out)
    TooDeep,           // lists and dictionaries nested deeper than kMaxNestingDepth
    TooManyValues,     // more than kMaxValueCount values
    OverBudget,        // more work than the document's length allows
    OutOfMemory,
    Refused,  // refusal: the reason the caller's FirstBytesCheck gave, in the caller's own terms
};

struct DecodeStatus {
    DecodeError error = DecodeError::None;
    int systemError = 0;
    int64_t offset = -1;
    // The bytes gave a value, but a list or dictionary in it ran to their end without its
    // closing "e" (or a key had no value after it): they may be cut short.
    bool truncated = false;
    // The file read was modified (or its status changed) within the file system's timestamp
    // resolution of the moment it was read: a writer may not be done with it yet.
    bool recentlyModified = false;
    // With DecodeError::Refused: the caller's reason, which the reader does not interpret.
    uint8_t refusal = 0;
};

// What a reader's caller refuses in the first bytes of a file or stream (the first 512, the
// whole file when it is shorter; never none), looked at before the rest is read or its size
// weighed: true to read on, or false with the reason set in `status` (DecodeError::Refused with
// `status.refusal`, or NotBencode with its offset). Null refuses nothing.
using FirstBytesCheck = bool (*)(std::string_view head, DecodeStatus& status) noexcept;

// DecodeFile refuses a larger file before reading it.
inline constexpr int64_t kMaxFileSize = 100 * 1024 * 1024;

// Where FileBytes::ReadSource takes a stream's bytes from: `read(context, buffer, size)` puts up
// to `size` bytes into `buffer` and gives their count, 0 at the stream's end, or -1 with errno
// set (EINTR is tried again). An archive's member, for one.
struct ByteSource {
    ssize_t (*read)(void* context, char* buffer, size_t size) = nullptr;
    void* context = nullptr;
};

// A buffer of file bytes. Its storage goes back to a per-thread spare when it is destroyed, and
// the next read on that thread takes it again: converting many files then reads into memory
// that is already mapped instead of fresh pages for every file.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    ~FileBytes();

    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }

    // Reads the whole regular file `name`, relative to the open folder `dirFd` as openat takes
    // it (AT_FDCWD: the working folder; an absolute name ignores dirFd), replacing what was
    // held. The name must name a regular file (checked before it is opened, so a FIFO or device
    // is never opened) and the file opened must be that same file. Its first bytes are looked
    // at before the rest is read (or its size weighed): an empty file, and what `check` refuses,
    // are refused at once, whatever their size. (A file that fits in the storage this thread already
    // holds is read in one go instead, its first bytes looked at right after, with the same
    // answers: refusing it then costs no allocation.) The bytes read are exactly the size fstat
    // gave when it was opened, and the file ends there; a file that is shorter or longer, or
    // whose size, modification time or status-change time moved meanwhile, is ChangedWhileRead:
    // nothing is ever made up or left out. (A writer can set the modification time back; the
    // status-change time it cannot.) A file read whole whose modification or status-change time
    // lies within the timestamp resolution of now (one second, two on FAT) has
    // `status.recentlyModified` set. False, with the reason in `status`, otherwise.
    [[nodiscard]] bool ReadFileAt(int dirFd, const char* name, DecodeStatus& status,
                                  FirstBytesCheck check = nullptr) noexcept;
    // ReadFileAt(AT_FDCWD, path).
    [[nodiscard]] bool ReadFile(const char* path, DecodeStatus& status) noexcept;
    // Reads the open descriptor `fd` (a pipe, a FIFO, a terminal; a file from where it stands)
    // to its end, replacing what was held; `fd` stays open. Its first bytes are looked at as
    // ReadFileAt looks at a file's (`check` included) before the rest is read. A stream has
    // no size to check first and cannot be read twice, so it is read at most one byte past
    // kMaxFileSize: a longer one is TooLarge, and its rest stays unread. False, with the reason
    // in `status`, otherwise.
    [[nodiscard]] bool ReadStream(int fd, DecodeStatus& status, FirstBytesCheck check = nullptr) noexcept;
    // ReadStream for the bytes `source` gives, with the same bound: at most one byte past
    // kMaxFileSize is asked of it.
    [[nodiscard]] bool ReadSource(ByteSource source, DecodeStatus& status, FirstBytesCheck check = nullptr) noexcept;

private:
    void GiveBackStorage() noexcept;
    // Room for `size` bytes in data_, from the thread's spare storage when it is big enough.
    [[nodiscard]] bool Reserve(size_t size, DecodeStatus& status) noexcept;
    // True when data_ or the thread's spare storage has room for `size` bytes.
    bool HoldsRoomFor(size_t size) const noexcept;
    // The rest of ReadFileAt for a file that HoldsRoomFor: read whole in one go, its first bytes
    // looked at right after, so that a small file costs one read less.
    [[nodiscard]] bool ReadIntoHeldStorage(int fd, const struct stat& opened, FirstBytesCheck check,
                                           DecodeStatus& status) noexcept;
    // Room for `size` bytes in data_, keeping the size_ bytes it holds.
    [[nodiscard]] bool Grow(size_t size, DecodeStatus& status) noexcept;
    // Reads on from `source` until size_ reaches `size` or the stream ends (`ended`).
    [[nodiscard]] bool ReadStreamUpTo(ByteSource source, size_t size, bool& ended, DecodeStatus& status) noexcept;

    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// For tests: `seam` runs with the open descriptor on the reading thread after the opened file's
// size was taken and before its bytes are read, where a test truncates or extends the file.
// Null (the default) removes it.
void SetFileBytesReadSeam(void (*seam)(int fd)) noexcept;

// For tests and programs that need a fixed clock: `now` replaces the real time (CLOCK_REALTIME)
// against which a file read is judged recently modified. Null (the default) removes it.
void SetFileBytesClockSeam(struct timespec (*now)()) noexcept;
