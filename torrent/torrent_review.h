#pragma once
// What a loaded torrent should say beside its link: the warnings found in its content, and the
// magnet stub that converts although it holds no metadata.

#include <string_view>

#include "torrent/load_failure.h"
#include "torrent/torrent.h"

// Adds to `outcome`, the outcome of loading `torrent`, in this order: magnet-stub (and the
// stub, which has no info dictionary, loads: failure None), not-canonical (naming the hash of
// the info bytes as they stand), v1-v2-mismatch, negative-length, no-name and
// tracker-credentials. std::bad_alloc when memory runs out.
void ReviewLoadedTorrent(const CTorrent& torrent, LoadOutcome& outcome);

// True when the info dictionary's "private" is the integer 1: only the torrent's own trackers
// may serve it.
[[nodiscard]] bool IsPrivate(const CTorrent& torrent);

// A tracker URL that holds a personal key: "passkey", "authkey", "pid", "uid", "secure",
// "torrent_pass" or "key" as a parameter of its query (any case), or a path segment of 32 hex
// digits right before "/announce" (all zeros, a public tracker's placeholder, is no key).
[[nodiscard]] bool HasTrackerCredentials(std::string_view url);
