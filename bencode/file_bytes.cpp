#include "bencode/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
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

bool FileBytes::ReadFile(const char* path, DecodeStatus& status) noexcept
{
    status = {};
    size_ = 0;
    // The path is looked at before it is opened: opening a FIFO or a device can block, rewind
    // a tape or have other effects.
    struct stat named {};
    if (::stat(path, &named) != 0)
        return Fail(status, DecodeError::CannotOpen, errno);
    if (!S_ISREG(named.st_mode))
        return Fail(status, DecodeError::NotRegularFile);
    if (named.st_size > kMaxFileSize)
        return Fail(status, DecodeError::TooLarge);
    const FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return Fail(status, DecodeError::CannotOpen, errno);
    // The path may have been replaced between stat and open: only the same file counts.
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        return Fail(status, DecodeError::ReadError, errno);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return Fail(status, DecodeError::NotRegularFile);
    if (opened.st_size > kMaxFileSize)
        return Fail(status, DecodeError::TooLarge);

    const auto size = static_cast<size_t>(opened.st_size);
    // An empty file needs no storage, and none may be held: nothing is read or cleared.
    if (size == 0)
        return true;
    if (size > capacity_) {
        if (spare.data && spare.capacity >= size) {
            data_ = std::move(spare.data);
            capacity_ = std::exchange(spare.capacity, 0);
        } else {
            // At least a page, so small files share one reusable block.
            const size_t capacity = size < 4096 ? 4096 : size;
            data_.reset(new (std::nothrow) char[capacity]);
            if (!data_) {
                capacity_ = 0;
                return Fail(status, DecodeError::OutOfMemory);
            }
            capacity_ = capacity;
        }
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd.get(), data_.get() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(status, DecodeError::ReadError, errno);
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done < size)  // an empty file has no block at all: memset may not see a null pointer
        std::memset(data_.get() + done, 0, size - done);
    size_ = size;
    return true;
}
