#pragma once
// The paths of a list (--files-from), one at a time as the batch asks for them: read in blocks,
// so that a list of any length costs the same memory. Each path keeps its bytes.

#include <cstddef>
#include <memory>
#include <string>

class PathList final {
public:
    // Opens the list `path` ("-": standard input, which stays open); entries end in
    // `separator` (a line feed, or a zero byte for -0). Null when it cannot be opened; `error`
    // then says why.
    static std::unique_ptr<PathList> Open(const std::string& path, char separator, std::string& error);
    // Reads the already open `fd`, which it closes when `owned`.
    PathList(int fd, bool owned, char separator);
    ~PathList();
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;

    // The next path, without its separator; the last one needs none. Empty entries are passed
    // over. An entry longer than kMostKept bytes names no file (the system takes at most
    // PATH_MAX): its first kMostKept bytes come, and fail as too long. False at the end of the
    // list, when reading it failed (Error()), or, in a list of lines, at an entry that holds a
    // zero byte (ZeroByteLine()): no path can hold one, so the list is not what it seems (one
    // separated by zero bytes, read without -0), and nothing of it is taken from there on.
    [[nodiscard]] bool Next(std::string& path);
    // The errno of a failed read; 0 when none failed.
    [[nodiscard]] int Error() const { return error_; }
    // The number (from 1) of the line that holds a zero byte; 0 when none did.
    [[nodiscard]] size_t ZeroByteLine() const { return zeroByteLine_; }

    static constexpr size_t kMostKept = 64 * 1024;

private:
    // Reads the next block into the buffer; false at the end or on an error.
    bool Fill();

    int fd_;
    bool owned_;
    char separator_;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0;  // the unread bytes of the buffer
    size_t end_ = 0;
    bool ended_ = false;
    int error_ = 0;
    size_t line_ = 1;  // of the entry being read
    size_t zeroByteLine_ = 0;
};
