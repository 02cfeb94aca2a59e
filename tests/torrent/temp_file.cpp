/*
 * Writes the given bytes to file.torrent in the object's own temporary folder, throwing if
 * opening, writing or closing fails, and joins fixture names onto BTMAGNET_TEST_DATA.
 */
#include "tests/torrent/temp_file.h"

#include <cstdio>
#include <stdexcept>

TempFile::TempFile(std::string_view bytes) : path_(folder_.Path("file.torrent"))
{
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path_);
}

std::string FixturePath(std::string_view name)
{
    return std::string(BTMAGNET_TEST_DATA) + "/" + std::string(name);
}
