#pragma once
// What the fuzz targets of whole files share: a check that stops the run, and a memory file that
// holds the input, so that the library opens it by path like any file and no disk is touched.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Stops the run (the fuzzer keeps the input) when `condition` does not hold, in every build.
inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct MemoryFile {
    int fd;            // for writing more after the input
    std::string path;  // opens the file afresh
};

// The process's memory file, now holding exactly the `size` bytes at `data`.
inline const MemoryFile& InputFile(const uint8_t* data, size_t size)
{
    static const MemoryFile file = [] {
        const int fd = memfd_create("fuzz_input", 0);
        Check(fd >= 0);
        return MemoryFile{fd, "/proc/self/fd/" + std::to_string(fd)};
    }();
    Check(ftruncate(file.fd, 0) == 0);
    Check(pwrite(file.fd, data, size, 0) == static_cast<ssize_t>(size));
    return file;
}
