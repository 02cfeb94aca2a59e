#pragma once
// Runs a program to its end and gives what it wrote and its exit status.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/settled_clock.h"

struct ProgramResult {
    std::string out;
    std::string err;
    int status = -1;  // the exit status; -1 when the program did not exit by itself
};

namespace run_program_detail {

inline std::string TakeFile(int fd)
{
    std::string bytes;
    lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(count));
    close(fd);
    return bytes;
}

inline int TempFileFd()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "btmagnet-out-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    unlink(pattern.c_str());
    return fd;
}

}  // namespace run_program_detail

// Standard output and error go to files, so that neither can fill a pipe and stall the program;
// standard input is /dev/null. `inChild`, when given, runs in the child just before the program
// starts (to set a limit, a umask, or another standard error).
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::function<void()>& inChild = {})
{
    using namespace run_program_detail;
    const int outFd = TempFileFd();
    const int errFd = TempFileFd();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // The files a test makes are read at once (a test of that warning unsets it in `inChild`).
        setenv("BTMAGNET_CLI_NOW", kSettledNowText, 1);
        if (inChild)
            inChild();
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramResult result;
    result.out = TakeFile(outFd);
    result.err = TakeFile(errFd);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
