#pragma once
// What the programs report about one metainfo file: everything the command line's output
// formats and the window's exports show, read in one load.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/code_page.h"
#include "torrent/load_failure.h"
#include "torrent/magnet_link.h"

struct ReportedFile {
    std::vector<std::string> path;  // the parts of its path in the torrent, UTF-8 each
    int64_t length = 0;
};

struct FileReport {
    std::string path;            // file-system bytes, as given or as the walk made it
    std::string name;            // UTF-8, by the code-page rule (NameAsUtf8)
    std::string version;         // "v1", "v2" or "hybrid"; empty when not converted
    std::string infoHash;        // 40 hex digits of the SHA-1 info hash; empty when not converted
    std::string infoHashV2;      // 64 hex digits of the SHA-256 one; empty for a v1 torrent
    std::string storedInfoHash;  // SHA-1 of the info bytes as they stand; empty without a v1 part
    std::string link;            // empty when not converted
    std::string fullLink;        // empty when not converted
    int64_t totalLength = 0;     // the content's bytes, padding left out (the full link's xl)
    int32_t pieceLength = 0;
    int64_t pieceCount = 0;               // of a v2-only torrent, over its files
    bool isPrivate = false;               // "private" is the integer 1
    std::vector<ReportedFile> files;      // the content's files, padding left out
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

// What the caller wants beside the torrent's own: the links' options, and the code page of
// texts that are not UTF-8 when the torrent names none.
struct ReportOptions {
    LinkOptions links;
    std::string codePage = std::string(kDefaultCodePage);
};

// Loads `path` once. Safe on any thread; the library's host heap must be registered first.
[[nodiscard]] FileReport ReportFile(const std::string& path, const ReportOptions& options = {});
// Loads the file `name` of the open folder `dirFd` (opened with openat; AT_FDCWD: the working
// folder) once; the report names it `path`, the path the user knows it by.
[[nodiscard]] FileReport ReportFileAt(int dirFd, const std::string& name, const std::string& path,
                                      const ReportOptions& options = {});
// Loads the bytes of the open stream `fd` (standard input, a pipe, a FIFO), read to its end, at
// most kMaxFileSize of them; the report names it `path`. `fd` stays open.
[[nodiscard]] FileReport ReportStream(int fd, const std::string& path, const ReportOptions& options = {});
