#pragma once
// The files a torrent's content is made of, as a client stores them: padding files left out.
// Their lengths give the content length, which is the full link's xl and the reports' total.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torrent/document/torrent.h"
#include "torrent/document/torrent_version.h"

// Files and the raw parts of their paths in three flat arrays and one byte string, so that a
// list of a thousand files costs a few blocks of memory instead of thousands. A plain value: it
// owns its bytes. Filled through AddFile and AddPart, which keep the arrays in step.
struct ContentFileTable {
    std::vector<int64_t> lengths;      // one per file, never negative
    std::vector<uint32_t> partCounts;  // one per file: the parts of its path
    std::vector<uint32_t> partEnds;    // where each part ends in `bytes`: every file's parts in order
    std::string bytes;                 // the parts' bytes back to back, as the torrent holds them

    size_t size() const { return lengths.size(); }
    bool empty() const { return lengths.empty(); }
    // Room for `fileCount` files of one part each, so that a list of known size grows once.
    void Reserve(size_t fileCount);
    // A new file of `length` bytes; AddPart gives its path.
    void AddFile(int64_t length);
    void AddPart(std::string_view part);
    // Calls visit(length, parts) for each file in order, `parts` a std::vector<std::string_view>
    // into `bytes` that is reused from one file to the next.
    template <typename Visit>
    void ForEachFile(Visit visit) const;

    bool operator==(const ContentFileTable&) const = default;
};

// What one walk of a torrent's file lists ("length", "files", "file tree") finds.
struct ContentWalk {
    // The content's files in the torrent's order: for a v2-only torrent the leaves of its "file
    // tree" (depth first, names in key order), their names; for any other its "files" (each
    // entry's "path.utf-8" when that is a list of well-formed UTF-8 texts, else its "path"), or
    // the one file of a torrent with an integer "length" (its "name.utf-8" when well-formed and
    // not empty, else its "name"). Padding files are left out: a file whose "attr" holds "p",
    // one named "_____padding_file_..." (the convention before the attribute), and in a hybrid
    // any under ".pad". A symbolic link ("attr" holds "l") counts with length 0. All or nothing:
    // empty when an entry is malformed or a length is negative.
    ContentFileTable files;
    // The sum of their lengths, held at INT64_MAX: the bytes a client downloads (0: unknown).
    int64_t length = 0;
    // A v2-only torrent's pieces: each file of its tree takes ceil(length / piece length) pieces
    // of its own (0 without a positive "piece length"). Any other torrent: GetPieceCount().
    int64_t pieceCount = 0;
    // A file length anywhere ("length", an entry of "files", a leaf of "file tree") is negative.
    bool negativeLength = false;
    // A hybrid whose v1 files (padding left out) and file tree name other files or lengths, or
    // one of whose halves is missing or malformed.
    bool halvesDisagree = false;
};

// Whether the walk keeps the content's files: Kept fills ContentWalk::files; LeftOut leaves it
// empty and finds the rest the same, without copying any path (the links, the warnings and the
// content length need none).
enum class ContentFiles : uint8_t { Kept, LeftOut };

// Walks each file list of the torrent once. std::bad_alloc when memory runs out.
ContentWalk WalkContent(const CTorrent& torrent, TorrentVersion version, ContentFiles content = ContentFiles::Kept);

template <typename Visit>
void ContentFileTable::ForEachFile(Visit visit) const
{
    std::vector<std::string_view> parts;
    size_t part = 0;
    size_t start = 0;
    for (size_t file = 0; file < lengths.size(); ++file) {
        parts.clear();
        for (uint32_t i = 0; i < partCounts[file]; ++i, ++part) {
            parts.emplace_back(bytes.data() + start, partEnds[part] - start);
            start = partEnds[part];
        }
        visit(lengths[file], std::as_const(parts));
    }
}
