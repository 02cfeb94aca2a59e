#pragma once
// A file written whole or not at all: the bytes go into a new file beside it, which takes the
// old file's place only once every byte is on the disk. On any failure the new file is removed
// and the old one is as it was.

#include <string>
#include <string_view>

struct SaveOutcome {
    bool saved = false;
    std::string problem;  // why not, one Chinese sentence ending in "。"; empty when saved
};

// `path` is file-system bytes. A file that is there keeps its permissions; a new one gets the
// usual ones (0666 less the umask). A symbolic link to a file has that file replaced. Refused
// without writing: a file name with a line break, and a path that names a folder or anything
// but a regular file.
[[nodiscard]] SaveOutcome SaveWhole(const std::string& path, std::string_view bytes);
