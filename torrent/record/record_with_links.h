#pragma once
// One load of a metainfo file for the programs that print its record: the record and both links.

#include "torrent/links/magnet_link.h"
#include "torrent/outcome/load_failure.h"
#include "torrent/record/torrent_file_info.h"

// Like GetTorrentFileInfo (a new record block from the shared heap, never null, that the caller
// frees and releases), and fills `links` from the same load (LinksOf its facts). For a file that
// does not load both links are the bare kBtihPrefix, running out of memory included
// (LastLoadOutcome() then says out-of-memory); nothing throws. LastLoadOutcome() also has the
// warnings of the torrent's content, and a magnet stub loads (with its warning) where
// GetTorrentFileInfo says no-info. The record is filled from the torrent itself, and last: it
// takes its filled state only when whole.
[[nodiscard]] TorrentFileInfo* GetTorrentFileInfoWithLinks(const char* path, TorrentLinks& links);
// The same for the file `name` of the open folder `dirFd`, opened with openat (AT_FDCWD: the
// working folder; an absolute name ignores dirFd): a batch that holds its folders open spares
// each file the lookup of its whole path.
[[nodiscard]] TorrentFileInfo* GetTorrentFileInfoWithLinksAt(int dirFd, const char* name, TorrentLinks& links);
