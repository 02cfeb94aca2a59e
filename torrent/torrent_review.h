#pragma once
// The rules behind two things a loaded torrent says beside its link (TorrentFacts): that it is
// private, and that a tracker URL holds a personal key.

#include <string_view>

#include "torrent/torrent.h"

// True when the info dictionary's "private" is the integer 1: only the torrent's own trackers
// may serve it.
[[nodiscard]] bool IsPrivate(const CTorrent& torrent);

// A tracker URL that holds a personal key: "passkey", "authkey", "pid", "uid", "secure",
// "torrent_pass" or "key" as a parameter of its query (any case), or a path segment of 32 hex
// digits right before "/announce" (all zeros, a public tracker's placeholder, is no key).
[[nodiscard]] bool HasTrackerCredentials(std::string_view url);
