#pragma once
// What a full magnet link says beside the hashes and the length: the trackers and the web
// seeds, read from a loaded torrent. Every URL is the file's bytes without the spaces, tabs and
// line breaks around them (the content length: torrent/document/content_files.h).

#include <cstdint>
#include <vector>

#include "torrent/document/torrent.h"

// The trackers a client should announce to: every URL of "announce-list", tier by tier in
// file order; a URL empty once trimmed, an entry that is not a text, a tier that is not a list
// and a URL seen before are left out. Only when that leaves nothing, "announce" (when a text
// with something in it).
std::vector<ByteString> TrackerUrlsOf(const CTorrent& torrent);

// "url-list": one text, or a list whose texts are taken in file order. Texts empty once
// trimmed, entries of other kinds and repeats are left out.
std::vector<ByteString> WebSeedsOf(const CTorrent& torrent);
