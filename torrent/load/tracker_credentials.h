#pragma once
// The rule behind a warning a loaded torrent may carry beside its link (TorrentFacts): that a
// tracker URL holds a personal key.

#include <string_view>

// A tracker URL that holds a personal key: "passkey", "authkey", "pid", "uid", "secure",
// "torrent_pass" or "key" as a parameter of its query (any case), or a path segment of 32 hex
// digits right before "/announce" (all zeros, a public tracker's placeholder, is no key).
[[nodiscard]] bool HasTrackerCredentials(std::string_view url);
