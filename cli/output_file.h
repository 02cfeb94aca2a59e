#pragma once
// Standard output into a named file that appears whole or not at all: the lines go to a
// temporary file beside it, which replaces it only once everything is written.

#include <memory>
#include <optional>
#include <string>

class OutputFile final {
public:
    // Points standard output at a new temporary file in the folder of `path` (of the file a
    // symbolic link names, followed link by link, which need not be there yet), or, when `path`
    // is a device or a FIFO, at `path` itself. A regular file the user may not write is refused.
    // Null when that fails; `error` then says why.
    static std::unique_ptr<OutputFile> Open(const std::string& path, std::string& error);
    // Removes the temporary file unless Commit moved it into place.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Flushes standard output, then puts the file in place with the mode of the file it
    // replaces (a new one gets 0666 less the umask). On failure the temporary file is gone,
    // `path` is as it was, and the result says why.
    [[nodiscard]] std::optional<std::string> Commit();

private:
    OutputFile(std::string target, std::string temporary, unsigned mode);

    std::string target_;     // where the output belongs
    std::string temporary_;  // empty when writing to `target_` directly
    unsigned mode_;
};

// Flushes standard output and, with `file`, puts it in place. False, after an error line on
// standard error naming `path` (the output file; standard output without one), when the
// output could not be written whole.
[[nodiscard]] bool FinishOutput(OutputFile* file, const std::string& path);
