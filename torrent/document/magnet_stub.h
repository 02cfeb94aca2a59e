#pragma once
// What a client keeps for a torrent it was given by a magnet link before the metadata came: a
// ".torrent" file without "info" whose top-level "magnet-info" dictionary holds the info hash.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "torrent/document/torrent.h"

struct MagnetStub {
    std::array<uint8_t, 20> infoHash{};
    std::string_view displayName;  // "display-name", the bytes as they stand; empty when none
};

// The stub a torrent is: no "info" dictionary, and a "magnet-info" dictionary whose "info_hash"
// is 20 bytes. Nothing for any other torrent.
std::optional<MagnetStub> MagnetStubOf(const CTorrent& torrent);
