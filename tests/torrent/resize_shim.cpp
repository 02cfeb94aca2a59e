// An LD_PRELOAD shim for a whole program: right after the first fstat of the file named by
// RESIZE_SHIM_PATH, it sets that file's size to RESIZE_SHIM_SIZE bytes (truncating or
// extending it), as a download being written does between a reader's size check and its read.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool resized = false;

void ResizeIfTarget(int fd)
{
    const char* target = std::getenv("RESIZE_SHIM_PATH");
    const char* size = std::getenv("RESIZE_SHIM_SIZE");
    if (resized || !target || !size)
        return;
    char link[64];
    char opened[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, opened, sizeof opened - 1);
    if (n < 0)
        return;
    opened[n] = '\0';
    char wanted[PATH_MAX];
    if (!::realpath(target, wanted) || std::strcmp(wanted, opened) != 0)
        return;
    resized = true;
    if (::truncate(wanted, std::atoll(size)) != 0)
        std::perror("resize_shim: truncate");
}

template <typename Stat>
int CallReal(const char* name, int fd, Stat* status)
{
    using Real = int (*)(int, Stat*);
    const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, name));
    const int result = real(fd, status);
    if (result == 0)
        ResizeIfTarget(fd);
    return result;
}

}  // namespace

extern "C" int fstat(int fd, struct stat* status)
{
    return CallReal("fstat", fd, status);
}

extern "C" int fstat64(int fd, struct stat64* status)
{
    return CallReal("fstat64", fd, status);
}
