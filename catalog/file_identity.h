#pragma once
// What tells a file apart from its former self without reading it: the device, inode, size,
// modification and status-change times (nanoseconds) that fstatat gives. A writer that keeps
// the size and sets the modification time back still moves the status-change time.

#include <cstdint>
#include <optional>

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    bool operator==(const FileIdentity& other) const = default;
};

// The identity of the regular file `name` in the open folder `dirFd` (AT_FDCWD: the working
// folder; symbolic links followed); nothing for anything else or when it cannot be looked up.
[[nodiscard]] std::optional<FileIdentity> IdentityAt(int dirFd, const char* name);

// The wall clock, in nanoseconds since 1970: when a file's facts are stored.
[[nodiscard]] int64_t WallClockNs();
