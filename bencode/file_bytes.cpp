#include "bencode/file_bytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace {

// Storage up to this size is kept for the next file; real metainfo files are almost all far
// smaller, and one huge file should not pin its memory for the rest of a batch.
constexpr size_t kSpareLimit = 8 * 1024 * 1024;

struct SpareStorage {
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
};

thread_local SpareStorage spare;

bool Fail(DecodeStatus& status, DecodeError error, int systemError = 0)
{
    status = {error, systemError, -1};
    return false;
}

std::atomic<void (*)(int)> readSeam{nullptr};
std::atomic<timespec (*)()> clockSeam{nullptr};

// The ByteSource of a descriptor (`context` points to it), which waits for the bytes of one left
// non-blocking by whoever opened it.
ssize_t ReadDescriptor(void* context, char* buffer, size_t size)
{
    const int fd = *static_cast<const int*>(context);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return n;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
            return -1;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The name is looked at before it is opened: opening a FIFO or a device can block, rewind a tape
// or have other effects.
bool StatNamedFile(int dirFd, const char* name, struct stat& named, DecodeStatus& status)
{
    if (::fstatat(dirFd, name, &named, 0) != 0)
        return Fail(status, DecodeError::CannotOpen, errno);
    if (!S_ISREG(named.st_mode))
        return Fail(status, DecodeError::NotRegularFile);
    return true;
}

// The name may have been replaced between the look and the open: only the same file counts.
bool StatOpenedFile(int fd, const struct stat& named, struct stat& opened, DecodeStatus& status)
{
    if (::fstat(fd, &opened) != 0)
        return Fail(status, DecodeError::ReadError, errno);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return Fail(status, DecodeError::NotRegularFile);
    return true;
}

// Reads `size` bytes into `data`, counting them in `done`; a file that ends before is being
// written.
bool ReadBytes(int fd, char* data, size_t size, size_t& done, DecodeStatus& status)
{
    done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(status, DecodeError::ReadError, errno);
        if (n == 0)
            return Fail(status, DecodeError::ChangedWhileRead);
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadBytes(int fd, char* data, size_t size, DecodeStatus& status)
{
    size_t done = 0;
    return ReadBytes(fd, data, size, done, status);
}

// True when the file ends where the reads stand: one that goes on is being written.
bool EndsHere(int fd, DecodeStatus& status)
{
    for (;;) {
        char beyond;
        const ssize_t n = ::read(fd, &beyond, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(status, DecodeError::ReadError, errno);
        return n == 0 || Fail(status, DecodeError::ChangedWhileRead);
    }
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A write while the bytes were read may have kept the size and ended where it began; its
// size or modification time still moved. A writer may set the modification time back
// (utimensat); the status-change time moves with every write and cannot be set.
bool Unchanged(int fd, const struct stat& before, DecodeStatus& status)
{
    struct stat after {};
    if (::fstat(fd, &after) != 0)
        return Fail(status, DecodeError::ReadError, errno);
    const bool same = after.st_size == before.st_size && SameTime(after.st_mtim, before.st_mtim) &&
                      SameTime(after.st_ctim, before.st_ctim);
    return same || Fail(status, DecodeError::ChangedWhileRead);
}

timespec Now()
{
    if (timespec(*seam)() = clockSeam.load(std::memory_order_relaxed))
        return seam();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

// How far apart the two times are, in nanoseconds, either way round.
int64_t DistanceNs(const timespec& a, const timespec& b)
{
    const int64_t ns = (static_cast<int64_t>(a.tv_sec) - static_cast<int64_t>(b.tv_sec)) * kNanosecondsPerSecond +
                       (static_cast<int64_t>(a.tv_nsec) - static_cast<int64_t>(b.tv_nsec));
    return ns < 0 ? -ns : ns;
}

// FAT keeps modification times to two seconds; every other file system at least to one.
int64_t TimestampResolutionNs(int fd)
{
    constexpr decltype(statfs::f_type) kFatMagic = 0x4d44;  // MSDOS_SUPER_MAGIC
    struct statfs system {};
    const bool fat = ::fstatfs(fd, &system) == 0 && system.f_type == kFatMagic;
    return (fat ? 2 : 1) * kNanosecondsPerSecond;
}

// A file changed within the timestamp resolution of now may still be being written: a writer
// that has not yet finished leaves no other trace.
bool RecentlyModified(int fd, const struct stat& opened)
{
    const timespec now = Now();
    const int64_t nearest = std::min(DistanceNs(now, opened.st_mtim), DistanceNs(now, opened.st_ctim));
    // The file system is asked only about a file that is near enough to need it.
    return nearest < 2 * kNanosecondsPerSecond && nearest < TimestampResolutionNs(fd);
}

// The bytes looked at before a file is read whole.
constexpr size_t kHeadSize = 512;

// What the first bytes (the whole file when it is no longer) refuse, and then the size.
bool CheckFirstBytes(std::string_view head, size_t size, FirstBytesCheck check, DecodeStatus& status)
{
    if (size == 0)
        return Fail(status, DecodeError::EmptyFile);
    if (check && !check(head, status))
        return false;
    if (size > static_cast<size_t>(kMaxFileSize))
        return Fail(status, DecodeError::TooLarge);
    return true;
}

}  // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)), capacity_(std::exchange(other.capacity_, 0))
{
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept
{
    if (this != &other) {
        GiveBackStorage();
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

FileBytes::~FileBytes()
{
    GiveBackStorage();
}

void FileBytes::GiveBackStorage() noexcept
{
    if (data_ && capacity_ <= kSpareLimit && capacity_ > spare.capacity) {
        spare.data = std::move(data_);
        spare.capacity = capacity_;
    }
    data_.reset();
    size_ = 0;
    capacity_ = 0;
}

bool FileBytes::Reserve(size_t size, DecodeStatus& status) noexcept
{
    if (size <= capacity_)
        return true;
    if (spare.data && spare.capacity >= size) {
        data_ = std::move(spare.data);
        capacity_ = std::exchange(spare.capacity, 0);
        return true;
    }
    // At least a page, so small files share one reusable block.
    const size_t capacity = size < 4096 ? 4096 : size;
    data_.reset(new (std::nothrow) char[capacity]);
    if (!data_) {
        capacity_ = 0;
        return Fail(status, DecodeError::OutOfMemory);
    }
    capacity_ = capacity;
    return true;
}

bool FileBytes::ReadFileAt(int dirFd, const char* name, DecodeStatus& status, FirstBytesCheck check) noexcept
{
    status = {};
    size_ = 0;
    struct stat named {};
    if (!StatNamedFile(dirFd, name, named, status))
        return false;
    const FileDescriptor fd(::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return Fail(status, DecodeError::CannotOpen, errno);
    struct stat opened {};
    if (!StatOpenedFile(fd.get(), named, opened, status))
        return false;
    const auto size = static_cast<size_t>(opened.st_size);
    if (void (*seam)(int) = readSeam.load(std::memory_order_relaxed))
        seam(fd.get());
    if (HoldsRoomFor(size))
        return ReadIntoHeldStorage(fd.get(), opened, check, status);
    // The head first: what it refuses costs no more than its few bytes, however large the file.
    // When it is the whole file, the file must also have stayed as it was.
    char head[kHeadSize];
    const size_t headSize = size < kHeadSize ? size : kHeadSize;
    if (!ReadBytes(fd.get(), head, headSize, status))
        return false;
    const bool wholeInHead = headSize == size;
    if (wholeInHead && (!EndsHere(fd.get(), status) || !Unchanged(fd.get(), opened, status)))
        return false;
    if (!CheckFirstBytes({head, headSize}, size, check, status) || !Reserve(size, status))
        return false;
    std::memcpy(data_.get(), head, headSize);
    if (!wholeInHead && (!ReadBytes(fd.get(), data_.get() + headSize, size - headSize, status) ||
                         !EndsHere(fd.get(), status) || !Unchanged(fd.get(), opened, status)))
        return false;
    size_ = size;
    status.recentlyModified = RecentlyModified(fd.get(), opened);
    return true;
}

bool FileBytes::HoldsRoomFor(size_t size) const noexcept
{
    return size <= capacity_ || (spare.data && size <= spare.capacity);
}

bool FileBytes::ReadIntoHeldStorage(int fd, const struct stat& opened, FirstBytesCheck check,
                                    DecodeStatus& status) noexcept
{
    const auto size = static_cast<size_t>(opened.st_size);
    const size_t headSize = size < kHeadSize ? size : kHeadSize;
    if (!Reserve(size, status))  // storage already held: it takes no allocation
        return false;
    size_t done = 0;
    const bool readWhole = ReadBytes(fd, data_.get(), size, done, status);
    // The same answers in the same order as a read of the head first: what the head of a larger
    // file refuses comes before whatever the read of its rest met.
    const bool wholeInHead = headSize == size;
    if (!wholeInHead && done >= headSize && !CheckFirstBytes({data_.get(), headSize}, size, check, status))
        return false;
    if (!readWhole || !EndsHere(fd, status) || !Unchanged(fd, opened, status))
        return false;
    if (wholeInHead && !CheckFirstBytes({data_.get(), headSize}, size, check, status))
        return false;
    size_ = size;
    status.recentlyModified = RecentlyModified(fd, opened);
    return true;
}

bool FileBytes::ReadFile(const char* path, DecodeStatus& status) noexcept
{
    return ReadFileAt(AT_FDCWD, path, status);
}

bool FileBytes::Grow(size_t size, DecodeStatus& status) noexcept
{
    if (size <= capacity_)
        return true;
    std::unique_ptr<char[]> grown(new (std::nothrow) char[size]);
    if (!grown)
        return Fail(status, DecodeError::OutOfMemory);
    if (size_ > 0)
        std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = size;
    return true;
}

bool FileBytes::ReadStreamUpTo(ByteSource source, size_t size, bool& ended, DecodeStatus& status) noexcept
{
    // One byte past the bound tells a stream that is too long from one that just fits.
    constexpr size_t kMostRead = static_cast<size_t>(kMaxFileSize) + 1;
    while (size_ < size) {
        if (size_ == capacity_ && !Grow(capacity_ * 2 < kMostRead ? capacity_ * 2 : kMostRead, status))
            return false;
        const ssize_t n = source.read(source.context, data_.get() + size_, capacity_ - size_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(status, DecodeError::ReadError, errno);
        if (n == 0) {
            ended = true;
            return true;
        }
        size_ += static_cast<size_t>(n);
        if (size_ > static_cast<size_t>(kMaxFileSize))
            return Fail(status, DecodeError::TooLarge);
    }
    return true;
}

bool FileBytes::ReadStream(int fd, DecodeStatus& status, FirstBytesCheck check) noexcept
{
    return ReadSource({ReadDescriptor, &fd}, status, check);
}

bool FileBytes::ReadSource(ByteSource source, DecodeStatus& status, FirstBytesCheck check) noexcept
{
    status = {};
    size_ = 0;
    constexpr size_t kFirstBlock = 64 * 1024;
    bool ended = false;
    // The head first, as for a file: what it refuses is refused before the rest is read.
    const bool read = Reserve(kFirstBlock, status) && ReadStreamUpTo(source, kHeadSize, ended, status) &&
                      CheckFirstBytes({data_.get(), size_ < kHeadSize ? size_ : kHeadSize}, size_, check, status) &&
                      (ended || ReadStreamUpTo(source, SIZE_MAX, ended, status));
    if (!read)
        size_ = 0;
    return read;
}

void SetFileBytesReadSeam(void (*seam)(int fd)) noexcept
{
    readSeam.store(seam, std::memory_order_relaxed);
}

void SetFileBytesClockSeam(timespec (*now)()) noexcept
{
    clockSeam.store(now, std::memory_order_relaxed);
}
