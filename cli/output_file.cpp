#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/diagnostic.h"

namespace {

// The temporary file's path for the signal handler, which may only call async-signal-safe
// functions: a fixed buffer, set before any worker thread starts.
char g_temporaryPath[PATH_MAX + 32];

// A signal that ends the process during a run: the temporary file goes, then the signal does
// what it would have done. (SIGKILL cannot be caught: it leaves the file.)
void RemoveTemporaryAndRaise(int signal)
{
    if (g_temporaryPath[0] != '\0')
        unlink(g_temporaryPath);
    ::signal(signal, SIG_DFL);
    raise(signal);  // blocked until the handler returns, then delivered with its own action
}

// Every signal whose default action ends the process, SIGXFSZ aside (ignored: a write past the
// file size limit fails instead). One that the caller ignores (nohup's SIGHUP, a background
// job's SIGINT) stays ignored.
void RemoveTemporaryOnSignals()
{
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndRaise;
    sigemptyset(&action.sa_mask);
    const auto handle = [&action](int signal) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            sigaction(signal, &action, nullptr);
    };
    for (const int signal :
         {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
          SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS})
        handle(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        handle(signal);
}

std::string Reason(int error)
{
    return std::string("cannot write: ") + std::strerror(error);
}

// The file the output replaces: a symbolic link's target, followed link by link (the last may
// name a file not there yet), so that the link stays a link. False, with `error`, for a loop.
bool ResolveTarget(const std::string& path, std::string& target, int& error)
{
    constexpr int kMostLinks = 40;  // as the kernel follows them
    target = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat status {};
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        char named[PATH_MAX];
        const ssize_t size = readlink(target.c_str(), named, sizeof named);
        if (size < 0 || static_cast<size_t>(size) >= sizeof named) {
            error = size < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const size_t slash = target.rfind('/');
        // A relative target is relative to the link's folder.
        target = named[0] == '/' || slash == std::string::npos ? std::string(named, static_cast<size_t>(size))
                                                               : target.substr(0, slash + 1).append(named, size);
    }
    error = ELOOP;
    return false;
}

unsigned NewFileMode()
{
    const mode_t mask = umask(0);  // read without a race: no thread runs yet
    umask(mask);
    return 0666 & ~mask;
}

// Why writing to standard output failed. stdio keeps only that a write failed, not why, once
// the failed write lies behind: one more byte into the broken file tells (it is discarded, or
// was failing already).
int OutputError()
{
    if (errno == 0 && write(STDOUT_FILENO, "\n", 1) < 0)
        return errno;
    return errno != 0 ? errno : EIO;
}

}  // namespace

OutputFile::OutputFile(std::string target, std::string temporary, unsigned mode)
    : target_(std::move(target)), temporary_(std::move(temporary)), mode_(mode)
{
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, std::string& error)
{
    std::string target;
    int resolveError = 0;
    if (!ResolveTarget(path, target, resolveError)) {
        error = Reason(resolveError);
        return nullptr;
    }
    unsigned mode = NewFileMode();
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error = Reason(EISDIR);
            return nullptr;
        }
        // Replacing needs only the folder's write permission; a shell's redirection would
        // refuse a file the user may not write, and so is it refused here.
        if (S_ISREG(status.st_mode) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            error = Reason(errno);
            return nullptr;
        }
        if (!S_ISREG(status.st_mode)) {  // a device or a FIFO: written as it comes
            const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) {
                error = Reason(errno);
                return nullptr;
            }
            const bool pointed = dup2(fd, STDOUT_FILENO) >= 0;
            const int dupError = errno;
            close(fd);
            if (!pointed) {
                error = Reason(dupError);
                return nullptr;
            }
            return std::unique_ptr<OutputFile>(new OutputFile(target, {}, 0));
        }
        mode = status.st_mode & 07777;
    }
    const size_t slash = target.rfind('/');
    std::string temporary =
        (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".btmagnet-cli-XXXXXX";
    if (temporary.size() >= sizeof g_temporaryPath) {
        error = Reason(ENAMETOOLONG);
        return nullptr;
    }
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Reason(errno);
        return nullptr;
    }
    std::memcpy(g_temporaryPath, temporary.c_str(), temporary.size() + 1);
    RemoveTemporaryOnSignals();
    signal(SIGXFSZ, SIG_IGN);  // past the file size limit a write fails instead of ending the process
    if (dup2(fd, STDOUT_FILENO) < 0) {
        error = Reason(errno);
        close(fd);
        unlink(temporary.c_str());
        g_temporaryPath[0] = '\0';
        return nullptr;
    }
    close(fd);
    return std::unique_ptr<OutputFile>(new OutputFile(target, std::move(temporary), mode));
}

OutputFile::~OutputFile()
{
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        g_temporaryPath[0] = '\0';
    }
}

std::optional<std::string> OutputFile::Commit()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Reason(OutputError());
    if (temporary_.empty())
        return std::nullopt;
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    if (fchmod(STDOUT_FILENO, mode_) != 0 || fsync(STDOUT_FILENO) != 0 ||
        rename(temporary_.c_str(), target_.c_str()) != 0)
        return Reason(errno);
    temporary_.clear();
    g_temporaryPath[0] = '\0';
    return std::nullopt;
}

bool FinishOutput(OutputFile* file, const std::string& path)
{
    if (file) {
        const std::optional<std::string> error = file->Commit();
        if (error)
            std::fputs(DiagnosticLine(path, *error).c_str(), stderr);
        return !error;
    }
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "btmagnet-cli: cannot write the output: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return false;
}
