/*
 * Saves a file through a temporary file created beside the target, which is written in full, given
 * the target's mode, synced and closed, then renamed over the target. Before that, the name is
 * checked, a symbolic link is followed to its file, folders and non-regular files are refused, and
 * an existing file's permissions are kept. Any failure removes the temporary file and turns errno
 * into a message.
 */
#include "app/export/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/workflow/load_problem.h"

namespace {

// Why a file could not be written there, for people.
std::string WriteProblem(int error)
{
    switch (error) {
    case ENOENT:
        return "文件夹不存在。";
    case EACCES:
    case EPERM:
        return "没有在此文件夹中写入的权限。";
    case EROFS:
        return "此处是只读的文件系统。";
    case ENOSPC:
        return "磁盘空间不足。";
    case EDQUOT:
        return "超出了磁盘配额。";
    case EFBIG:
        return "文件超出了允许的大小。";
    default:
        return SystemReason(error) + "。";
    }
}

SaveOutcome Failed(std::string problem)
{
    return {false, std::move(problem)};
}

// A symbolic link's file, so that the link stays and its file is replaced; the path itself
// otherwise (or when the link leads nowhere).
std::string FileBehind(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

mode_t NewFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and restored at once; a umask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // A write may take fewer bytes than asked, so the rest is written again; an interrupted
        // call is retried rather than failing.
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

}  // namespace

SaveOutcome SaveWhole(const std::string& chosen, std::string_view bytes)
{
    const size_t slash = chosen.rfind('/');
    const std::string_view name = std::string_view(chosen).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.find_first_of("\r\n") != std::string_view::npos)
        return Failed("文件名中有换行符，请换一个文件名。");
    if (name.empty())
        return Failed("没有文件名。");

    struct stat old {};
    std::string path = chosen;
    mode_t mode = NewFileMode();
    // lstat, not stat, so that a link itself is seen and followed explicitly rather than replaced
    // by the rename.
    if (lstat(chosen.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) {
            path = FileBehind(chosen);
            if (stat(path.c_str(), &old) != 0)
                old.st_mode = S_IFREG | mode;  // a link that leads nowhere: it is replaced
        }
        if (S_ISDIR(old.st_mode))
            return Failed("已有同名的文件夹。");
        if (!S_ISREG(old.st_mode))
            return Failed("已有同名的文件，但它不是普通文件。");
        // Keeps every permission bit of the old file, including setuid, setgid and sticky.
        mode = old.st_mode & 07777;
    }

    // Beside the file, so that the rename stays on one file system.
    const size_t folderEnd = path.rfind('/');
    std::string temporary =
        (folderEnd == std::string::npos ? std::string() : path.substr(0, folderEnd + 1)) + ".btmagnet-export-XXXXXX";
    // The XXXXXX is replaced in place in `temporary`, so the later rename and unlink use the real
    // name.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed(WriteProblem(errno));
    int error = 0;
    // errno is taken right after the failing call, before close can change it; fchmod replaces the
    // mode mkostemp gave, and fsync puts the bytes on disk before the rename exposes them.
    if (!WriteAll(fd, bytes) || fchmod(fd, mode) != 0 || fsync(fd) != 0)
        error = errno;
    // A close error is reported only when nothing failed earlier.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        // The rename did not happen or failed, so the old file is untouched and only the temporary
        // file is removed.
        unlink(temporary.c_str());
        return Failed(WriteProblem(error));
    }
    return {true, {}};
}
