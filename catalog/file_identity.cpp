/*
 * Builds a FileIdentity from fstatat, with times in nanoseconds, and reads the wall clock in the
 * same unit.
 */
#include "catalog/file_identity.h"

#include <sys/stat.h>

#include <ctime>

namespace {

int64_t Nanoseconds(const timespec& time)
{
    // Example: tv_sec 3 and tv_nsec 7 give 3'000'000'007.
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

std::optional<FileIdentity> IdentityAt(int dirFd, const char* name)
{
    struct stat status {};
    // Flag 0 follows symbolic links; a folder, FIFO or device gives nothing.
    if (fstatat(dirFd, name, &status, 0) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                        static_cast<int64_t>(status.st_size), Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

int64_t WallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}
