#pragma once
// One load of a metainfo file for the window and the command line: the record and both links.

#include "torrent/load_failure.h"
#include "torrent/magnet_link.h"
#include "torrent/torrent_file_info.h"

class CTorrent;

// Like GetTorrentFileInfo (a new record block from the shared heap, never null, that the caller
// frees and releases), and fills `links` from the same load. For a file that does not load both
// links are the bare kBtihPrefix, running out of memory included (LastLoadOutcome() then says
// out-of-memory); nothing throws. LastLoadOutcome() also has the warnings of the torrent's
// content, and a magnet stub loads (with its warning) where GetTorrentFileInfo says no-info.
[[nodiscard]] TorrentFileInfo* GetTorrentFileInfoWithLinks(const char* path, TorrentLinks& links);
// The same for the file `name` of the open folder `dirFd`, opened with openat (AT_FDCWD: the
// working folder; an absolute name ignores dirFd): a batch that holds its folders open spares
// each file the lookup of its whole path.
[[nodiscard]] TorrentFileInfo* GetTorrentFileInfoWithLinksAt(int dirFd, const char* name, TorrentLinks& links);

// The load behind GetTorrentFileInfoWithLinks, for a caller that reads more from the same
// torrent: loads `path` into `torrent` and, when it loads, reviews it (its warnings, a magnet
// stub: ReviewLoadedTorrent), fills `links` (LinksOf with `options` and `codePage`) and then
// the empty record `info` (as InitTorrentFileInfo leaves it). It is a HostHeapConversion: a
// host heap that cannot give a text or an array fails the file too. Gives the outcome, which
// LastLoadOutcome() then gives too. std::bad_alloc passes through, and `info` is then still
// empty; the caller owns `info` and frees it in every case. A null path is cannot-open.
LoadOutcome LoadTorrentWithLinks(const char* path, CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links,
                                 const LinkOptions& options = {}, std::string_view codePage = kDefaultCodePage);
// The same for the file `name` of the open folder `dirFd`, as GetTorrentFileInfoWithLinksAt.
LoadOutcome LoadTorrentWithLinksAt(int dirFd, const char* name, CTorrent& torrent, TorrentFileInfo& info,
                                   TorrentLinks& links, const LinkOptions& options = {},
                                   std::string_view codePage = kDefaultCodePage);
// The same for the bytes of the open stream `fd`, as CTorrent::LoadStream reads them.
LoadOutcome LoadTorrentWithLinksFromStream(int fd, CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links,
                                           const LinkOptions& options = {},
                                           std::string_view codePage = kDefaultCodePage);
