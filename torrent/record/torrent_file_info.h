#pragma once
// TorrentFileInfo: everything the library reads from one metainfo file, in the shared heap.

#include <cstdint>
#include <string_view>

#include "torrent/record/date_time.h"
#include "torrent/record/host_array.h"

struct TorrentFileInfo {
    Text announceList;  // "host:port;" for every tracker
    Text comment;
    Text createdBy;
    Text name;
    int64_t totalLength;  // "length", or the sum of "files", padding files included (TotalLengthOf)
    int32_t pieceLength;
    int32_t pieceCount;
    HostArray* fileLengths;  // int64_t elements
    HostArray* filePaths;    // Text elements, owned by the array
    Text infoHash;           // 40 lowercase hex digits
    DateTime creationDate;
};

// Sets the empty state of a record block the caller owns; nothing in it is read first. Inside a
// HostHeapConversion its arrays may fail (std::bad_alloc): it is then still a record that
// FreeTorrentFileInfo takes.
void InitTorrentFileInfo(TorrentFileInfo& info);
// A new record block from the shared heap, never null: filled when the file loads, empty
// otherwise (running out of memory included). The caller ends with FreeTorrentFileInfo and then
// releases the block. LastLoadOutcome() (torrent/outcome/load_failure.h) then says why a file failed.
[[nodiscard]] TorrentFileInfo* GetTorrentFileInfo(const char* path);
class CTorrent;
// Fills an empty record (as InitTorrentFileInfo leaves it) from a loaded torrent: what
// GetTorrentFileInfo does after loading, for callers that read more from the same load.
// `knownSha1Hex` may give the info hash the caller has already computed. std::bad_alloc when
// memory runs out, and then the record is as it was.
void FillTorrentFileInfo(const CTorrent& torrent, TorrentFileInfo& info, std::string_view knownSha1Hex = {});
// Releases what the record owns and sets every text and array member to null; afterwards the
// block may only be released (a second call releases nothing).
void FreeTorrentFileInfo(TorrentFileInfo& info);

// A copy of the zero-terminated `source` in the shared heap; null for a null or empty source.
[[nodiscard]] Text CopyToHostText(const char* source);
