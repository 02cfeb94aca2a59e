#pragma once
// Which swarms a torrent names: the SHA-1 one of the original format, the SHA-256 one of the
// second format, or both.

#include "torrent/document/torrent.h"

enum class TorrentVersion {
    V1,      // v1 pieces only, or nothing that says otherwise
    Hybrid,  // integer "meta version" 2 and a "pieces" key: both swarms
    V2Only,  // integer "meta version" 2 and no "pieces" key: the SHA-256 swarm alone
};

// Reads only "meta version" and "pieces" of the info dictionary. A "meta version" that is not
// the integer 2 (a text "2", a 1, a 3) leaves the torrent V1; a "pieces" key of any kind
// counts as present.
TorrentVersion VersionOf(const CTorrent& torrent);
