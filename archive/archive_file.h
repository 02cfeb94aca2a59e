#pragma once
// An archive in a regular file, opened by its name and read from its start: what the window
// reads when an archive is handed to it, or read again for an export.

#include <memory>

#include "archive/archive_reader.h"

class ArchiveFile final {
public:
    // The archive `name` of the open folder `folderFd` (AT_FDCWD and a whole path for a path);
    // null when it is no regular file (opening a FIFO or a device could wait or have effects),
    // cannot be opened, or its bytes are no archive.
    static std::unique_ptr<ArchiveFile> Open(int folderFd, const char* name);
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    [[nodiscard]] ArchiveReader& Reader() { return *reader_; }

private:
    explicit ArchiveFile(int fd) : fd_(fd) {}

    int fd_;
    std::unique_ptr<ArchiveReader> reader_;  // destroyed before the descriptor it reads is closed
};
