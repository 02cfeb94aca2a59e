#pragma once
// What the programs report about one metainfo file: everything the command line's output
// formats and the window's exports show, read in one load.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torrent/load_failure.h"

struct ReportedFile {
    std::string path;  // the file's path in the torrent, "/" between its parts, UTF-8
    int64_t length = 0;
};

struct FileReport {
    std::string path;      // file-system bytes, as given or as the walk made it
    std::string name;      // UTF-8: the name read as the window reads it
    std::string infoHash;  // 40 hex digits of the SHA-1 info hash; empty when not converted
    std::string link;      // empty when not converted
    std::string fullLink;  // empty when not converted
    int64_t totalLength = 0;
    int32_t pieceLength = 0;
    int32_t pieceCount = 0;
    std::vector<ReportedFile> files;      // the entries of a multi-file torrent, in their order
    std::optional<int64_t> creationTime;  // seconds since 1970 UTC; none when absent
    LoadOutcome outcome;

    // The file has a link that names a torrent. A file without an info dictionary loads, but
    // its link names no torrent: for a program that prints links that is no link.
    bool HasLink() const { return outcome.failure == LoadFailure::None; }
    // It has a link that can be trusted: a file that may be cut short (the warning truncated)
    // still shows its link, but counts as not converted, so that no run that met one ends as
    // if all went well.
    bool Converted() const { return HasLink() && !outcome.warnings.Has(LoadWarning::Truncated); }
};

// Loads `path` once. Safe on any thread; the library's host heap must be registered first.
[[nodiscard]] FileReport ReportFile(const std::string& path);
// Loads the file `name` of the open folder `dirFd` (opened with openat; AT_FDCWD: the working
// folder) once; the report names it `path`, the path the user knows it by.
[[nodiscard]] FileReport ReportFileAt(int dirFd, const std::string& name, const std::string& path);
