#pragma once
// What a full magnet link says beside the hashes: the trackers, the web seeds and the total
// length, read from a loaded torrent. Every text is the file's bytes as they are.

#include <cstdint>
#include <optional>
#include <vector>

#include "torrent/torrent.h"

// The trackers a client should announce to: every URL of "announce-list", tier by tier in
// file order; an empty URL, an entry that is not a text, a tier that is not a list and a URL
// seen before are left out. Only when that leaves nothing, "announce" (when a non-empty text).
std::vector<ByteString> TrackerUrlsOf(const CTorrent& torrent);

// "url-list": one text, or a list whose texts are taken in file order. Empty texts, entries of
// other kinds and repeats are left out.
std::vector<ByteString> WebSeedsOf(const CTorrent& torrent);

// The bytes of content. A torrent with a v2 "file tree" (hybrid or v2-only) is summed over
// its leaves, which leaves out the padding files a hybrid lists for its v1 pieces; any other
// torrent gives GetTotalLength(). 0 when unknown: no length, a malformed entry anywhere, or a
// torrent of empty files only. Held at INT64_MAX should the sum not fit.
// `totalLength`, when given, is the torrent's GetTotalLength() as the caller already has it.
int64_t ContentLengthOf(const CTorrent& torrent, std::optional<int64_t> totalLength = {});
