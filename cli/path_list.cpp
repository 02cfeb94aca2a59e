/*
 * Reads a list of paths from a file, or from standard input for "-", in blocks of 64 KiB. Next
 * splits the list at the separator, skipping empty entries, and calls Fill to refill the buffer.
 * Fill records a read error or the end. In a list not separated by zero bytes, a zero byte ends
 * the list and records its line.
 */
#include "cli/path_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kBlock = 64 * 1024;

}  // namespace

std::unique_ptr<PathList> PathList::Open(const std::string& path, char separator, std::string& error)
{
    // Standard input is not owned, so the destructor leaves it open.
    if (path == "-")
        return std::make_unique<PathList>(STDIN_FILENO, false, separator);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PathList>(fd, true, separator);
}

PathList::PathList(int fd, bool owned, char separator)
    : fd_(fd), owned_(owned), separator_(separator), buffer_(new char[kBlock])
{
}

PathList::~PathList()
{
    if (owned_)
        close(fd_);
}

bool PathList::Fill()
{
    if (ended_)
        return false;
    for (;;) {
        const ssize_t count = read(fd_, buffer_.get(), kBlock);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // End of file leaves error_ at 0 while a failed read keeps errno; either way ended_
            // makes every later Fill return false.
            error_ = count < 0 ? errno : 0;
            ended_ = true;
            return false;
        }
        begin_ = 0;
        end_ = static_cast<size_t>(count);
        return true;
    }
}

bool PathList::Next(std::string& path)
{
    path.clear();
    for (;;) {
        if (begin_ == end_ && !Fill())
            return error_ == 0 && !path.empty();  // a last entry without its separator
        const char* start = buffer_.get() + begin_;
        const size_t available = end_ - begin_;
        const auto* separator = static_cast<const char*>(std::memchr(start, separator_, available));
        const size_t length = separator ? static_cast<size_t>(separator - start) : available;
        // Only for a list not separated by zero bytes: the entry is dropped, the line is recorded,
        // and the rest of the list is never read.
        if (separator_ != '\0' && std::memchr(start, '\0', length) != nullptr) {
            zeroByteLine_ = line_;
            ended_ = true;
            begin_ = end_;
            path.clear();
            return false;
        }
        // An entry longer than kMostKept keeps only its first kMostKept bytes, but the rest of it
        // is still consumed up to the separator.
        if (path.size() < kMostKept)
            path.append(start, std::min(length, kMostKept - path.size()));
        begin_ += length;
        if (separator == nullptr)
            continue;
        ++begin_;
        ++line_;
        // Two separators in a row give an empty entry, which is skipped but still counted as a
        // line.
        if (!path.empty())
            return true;
    }
}
