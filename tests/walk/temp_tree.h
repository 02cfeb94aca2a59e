#pragma once
// The walk's test inputs: the temporary tree (tests/support/temp_tree.h), small and heavy
// metainfo files, folders beyond PATH_MAX, and checks run without privileges.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/temp_tree.h"

// A minimal single-file metainfo file; the info dictionary is the last key. Its info hash is
// the SHA-1 of the bytes from "d6:length" to the second-last byte.
inline std::string TorrentBytes(std::string_view name)
{
    return "d4:infod6:lengthi1e4:name" + std::to_string(name.size()) + ":" + std::string(name) +
           "12:piece lengthi16384e6:pieces20:" + std::string(20, 'x') + "ee";
}

// Runs `check` where a folder with mode 000 cannot be read: as it is for an ordinary user, and
// in a child process that drops to the user "nobody" for root, who reads every folder.
// 0 when `check` returned true, 1 when false, 77 when privileges could not be dropped.
inline int RunWithoutPrivileges(const std::function<bool()>& check)
{
    if (geteuid() != 0)
        return check() ? 0 : 1;
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(77);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A metainfo file whose info dictionary holds a list of `integers` zeros: a few bytes each on
// disk, a value object each in memory, so that reading it keeps a converter busy for a while.
inline std::string HeavyTorrentBytes(size_t integers)
{
    std::string bytes = "d4:infod4:listl";
    bytes.reserve(bytes.size() + 3 * integers + 64);
    for (size_t i = 0; i < integers; ++i)
        bytes += "i0e";
    return bytes + "e6:lengthi1e4:name5:heavy12:piece lengthi16384e6:pieces20:" + std::string(20, 'x') + "ee";
}

// Builds a chain of `depth` folders named `name` below `root` through descriptors, so that it
// can pass PATH_MAX; each holds "t.torrent" with `bytes`. Returns the deepest folder's path
// with a trailing "/". Remove it with RemoveChain: paths that long defeat the usual removal.
inline std::string MakeChain(const std::string& root, const std::string& name, int depth, std::string_view bytes)
{
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    std::string path = root + "/";
    for (int level = 0; level < depth; ++level) {
        mkdirat(fd, name.c_str(), 0755);
        const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = child;
        path += name + "/";
        const int file = openat(fd, "t.torrent", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            path.clear();  // the caller's checks on the path fail
        close(file);
    }
    close(fd);
    return path;
}

// Removes a chain made by MakeChain bottom up, going back with "..".
inline void RemoveChain(const std::string& root, const std::string& name, int depth)
{
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth; ++level) {
        const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = child;
    }
    for (int level = 0; level < depth; ++level) {
        unlinkat(fd, "t.torrent", 0);
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = parent;
        unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    close(fd);
}
