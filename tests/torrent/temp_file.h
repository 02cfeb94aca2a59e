#pragma once
// A file with given bytes in a fresh temporary folder, removed with the object.

#include <string>
#include <string_view>

#include "tests/support/temp_tree.h"

class TempFile {
public:
    explicit TempFile(std::string_view bytes);

    const std::string& path() const { return path_; }

private:
    TempTree folder_;
    std::string path_;
};

// The path of a committed fixture of tests/torrent/data.
std::string FixturePath(std::string_view name);
