#pragma once
// The files a torrent's content is made of, as a client stores them: padding files left out.
// Their lengths give the content length, which is the full link's xl and the reports' total.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "torrent/torrent.h"

struct ContentFile {
    // The parts of its path as the torrent holds them, pointing into the torrent: a v1 entry's
    // "path.utf-8" when that twin is well-formed UTF-8, else its "path"; a v2 file's names in
    // the "file tree"; the "name" (or "name.utf-8") of a single-file torrent.
    std::vector<std::string_view> path;
    int64_t length = 0;
};

// The content's files in the torrent's order: for a v2-only torrent the leaves of its "file
// tree" (depth first, names in key order); for any other its "files", or the one file of a
// torrent with an integer "length". Padding files are left out: a file whose "attr" holds "p",
// one named "_____padding_file_..." (the convention before the attribute), and in a hybrid any
// under ".pad". A symbolic link ("attr" holds "l") counts with length 0. All or nothing: empty
// when an entry is malformed or a length is negative. std::bad_alloc when memory runs out.
std::vector<ContentFile> ContentFilesOf(const CTorrent& torrent);

// The sum of the lengths of ContentFilesOf (held at INT64_MAX), counted without building the
// list: the bytes a client downloads. 0 when unknown (no files, or a malformed list).
int64_t ContentLengthOf(const CTorrent& torrent);

// A v2-only torrent's pieces: each file of its tree takes ceil(length / piece length) pieces of
// its own. Any other torrent: GetPieceCount(), one per 20 bytes of "pieces".
int64_t PieceCountOf(const CTorrent& torrent);

// The two halves of a hybrid: its v1 files without padding, and the files of its "file tree";
// nothing for a half that is missing or malformed.
std::optional<std::vector<ContentFile>> V1FilesOf(const CTorrent& torrent);
std::optional<std::vector<ContentFile>> FileTreeFilesOf(const CTorrent& torrent);

// True when a file length anywhere ("length", an entry of "files", a leaf of "file tree") is
// negative.
bool HasNegativeLength(const CTorrent& torrent);
