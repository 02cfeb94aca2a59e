#pragma once
// One load of a metainfo file for the window and the command line: the record and both links.

#include "torrent/magnet_link.h"
#include "torrent/torrent_file_info.h"

// Like GetTorrentFileInfo (a new record block from the shared heap, never null, that the caller
// frees and releases), and fills `links` from the same load. For a file that does not load both
// links are the bare kBtihPrefix, running out of memory included (LastLoadOutcome() then says
// out-of-memory); nothing throws.
[[nodiscard]] TorrentFileInfo* GetTorrentFileInfoWithLinks(const char* path, TorrentLinks& links);
