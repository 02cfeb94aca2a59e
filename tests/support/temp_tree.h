#pragma once
// A temporary folder tree for one test, removed with everything in it at the end: the one way the
// tests make temporary folders.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

class TempTree final {
public:
    TempTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "btmagnet-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder in " + pattern);
        root_ = pattern;
        chmod(root_.c_str(), 0755);  // reachable by a process that dropped its privileges
    }
    ~TempTree()
    {
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (!it->is_symlink())
                chmod(it->path().c_str(), 0755);  // so that a locked folder can be removed
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The tree's root, without a trailing "/".
    const std::string& Root() const { return root_; }
    std::string Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

    void Folder(std::string_view relative) const { std::filesystem::create_directories(Path(relative)); }
    void File(std::string_view relative, std::string_view bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::ofstream(Path(relative), std::ios::binary) << bytes;
    }
    void Link(std::string_view relative, std::string_view target) const
    {
        std::filesystem::create_symlink(std::string(target), Path(relative));
    }
    void Fifo(std::string_view relative) const { mkfifo(Path(relative).c_str(), 0644); }

private:
    std::string root_;
};
