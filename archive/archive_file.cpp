/*
 * Opens an archive held in a regular file below a folder descriptor, and owns both the descriptor
 * and the reader over it.
 */
#include "archive/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

std::unique_ptr<ArchiveFile> ArchiveFile::Open(int folderFd, const char* name)
{
    struct stat status {};
    // With flag 0, fstatat follows a symbolic link.
    if (fstatat(folderFd, name, &status, 0) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    const int fd = openat(folderFd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<ArchiveFile> file(new ArchiveFile(fd));
    std::string error;
    file->reader_ = ArchiveReader::Open(fd, error);
    // Returning null drops `file`, whose destructor closes the descriptor.
    if (file->reader_ == nullptr)
        return nullptr;
    return file;
}

ArchiveFile::~ArchiveFile()
{
    reader_.reset();
    close(fd_);
}
