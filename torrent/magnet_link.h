#pragma once
// Magnet links of a loaded torrent: the short link the tool shows and copies, and the full link
// that also carries the name, the length, the trackers and the web seeds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "torrent/torrent.h"

inline constexpr std::string_view kBtihPrefix = "magnet:?xt=urn:btih:";

// The torrent's name as UTF-8: "name.utf-8" when it is a non-empty, well-formed UTF-8 text,
// else "name" when it is, else "name" read as GB18030 (the encoding of Chinese torrents made
// before UTF-8 names were usual; bytes that are not GB18030 become U+FFFD). Empty when there
// is no name. The bytes are taken as they are, zero bytes included.
ByteString NameAsUtf8(const CTorrent& torrent);

// Both links of one torrent.
struct TorrentLinks {
    // "magnet:?xt=urn:btih:" + the 40 hex digits of the SHA-1 info hash; for a v2-only torrent
    // (integer "meta version" 2 and no "pieces") "magnet:?xt=urn:btmh:1220" + the 64 lowercase
    // hex digits of the SHA-256 of the same canonical encoding of the info dictionary: that is
    // the hash its peers announce. A hybrid keeps its btih link, which reaches its v1 swarm.
    std::string link;
    // "magnet:?" then, each key only when it has a value, in this order:
    //   xt=urn:btih:<sha1> for a v1 or hybrid torrent, and xt=urn:btmh:1220<sha256> for a
    //   hybrid or v2-only one; dn=<NameAsUtf8>; xl=<content length, when above 0>; tr=<each
    //   tracker URL>; ws=<each web seed URL>; joined by "&", every value but the xt URNs
    //   through PercentEncode (text/percent_encoding.h), whatever its length.
    std::string fullLink;
};

// Both links, from one encoding of the info dictionary; both the bare kBtihPrefix when the info
// dictionary cannot be encoded. `sha1Hex` may pass the SHA-1 hex
// digits the caller already has for this torrent (a record's infoHash), so that a v1 torrent
// is not encoded and digested twice, and `totalLength` its GetTotalLength() (a record's
// totalLength), so that its files are not walked again.
TorrentLinks LinksOf(const CTorrent& torrent, std::string_view sha1Hex = {}, std::optional<int64_t> totalLength = {});
