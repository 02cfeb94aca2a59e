#include "cli/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// A path given (not walked) that named no regular file: when it is a FIFO, its bytes as a
// stream. Opening it waits for a writer, as reading any FIFO does.
void ReportNamedFifo(const std::string& path, const ReportOptions& options, FileReport& report)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode))
        return;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report.facts.outcome = {LoadFailure::CannotOpen, errno};
        return;
    }
    report = ReportStream(fd, path, options);
    close(fd);
}

}  // namespace

FileReport ReportInput(const FileToConvert& file, const ReportOptions& options)
{
    const std::string path(file.path);
    if (file.standardInput)
        return ReportStream(STDIN_FILENO, path, options);
    FileReport report = ReportFileAt(file.folderFd, file.name, path, options);
    // A list's entry is read only as a regular file: one FIFO in a list would hold the run.
    if (report.outcome().failure == LoadFailure::NotRegularFile && file.folderFd == AT_FDCWD && !file.listed)
        ReportNamedFifo(path, options, report);
    return report;
}
