#pragma once
// What a batch is given: paths, each a folder to walk or a path that may be a file or a folder,
// from a source that hands them over one at a time, so that a list of millions of lines is
// never held whole.

#include <functional>
#include <string>
#include <vector>

struct BatchInput {
    enum class Kind {
        Folder,  // walked, whatever it is: a path that is no folder is entered, then unreadable
        Path,    // a folder is walked; anything else is converted as a file, whatever its name
        // As Path, from a list of paths: the converter reads no FIFO, socket or device (which
        // could wait for ever), only says it is no regular file (FileToConvert::listed).
        Listed,
        // One file that is no path: the program's standard input, which the converter reads
        // (FileToConvert::standardInput). `path` is what it is shown as.
        StandardInput,
    };
    std::string path;
    Kind kind = Kind::Path;
};

// Fills `input` with the next input and returns true, or returns false when there is none left.
// Called on the thread that runs the batch, only when the batch has room for more.
using InputSource = std::function<bool(BatchInput& input)>;

// The inputs of a list, in its order.
[[nodiscard]] InputSource InputsFrom(std::vector<BatchInput> inputs);
