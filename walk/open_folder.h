#pragma once
// An open folder descriptor shared by the walk and the conversions of the files in it: the
// descriptor is closed when the last of them lets it go, so a file can be opened relative to its
// folder after the walk has moved on.

#include <memory>

class OpenFolder final {
public:
    // Takes ownership of `fd`, an open folder.
    explicit OpenFolder(int fd) : fd_(fd) {}
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    [[nodiscard]] int Fd() const { return fd_; }

private:
    int fd_;
};

using SharedFolder = std::shared_ptr<const OpenFolder>;
