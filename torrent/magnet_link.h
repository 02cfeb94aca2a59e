#pragma once
// Magnet links of a loaded torrent: the short link the tool shows and copies, and the full link
// that also carries the name, the length, the trackers and the web seeds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"
#include "torrent/torrent.h"
#include "torrent/torrent_version.h"

inline constexpr std::string_view kBtihPrefix = "magnet:?xt=urn:btih:";

// The code page a torrent names for its texts, its top-level "encoding" (some clients write
// it); empty when it names none.
std::string_view DeclaredCodePageOf(const CTorrent& torrent);

// The torrent's name as UTF-8: "name.utf-8" when it is a non-empty, well-formed UTF-8 text,
// else "name" by the code-page rule (TextDecoder: UTF-8 as it is, else the torrent's declared
// code page, else `fallback`). A magnet stub's name is its "display-name". Empty when there is
// no name. The bytes are taken as they are, zero bytes included.
ByteString NameAsUtf8(const CTorrent& torrent, std::string_view fallback = kDefaultCodePage);

// The hex digests a torrent's links carry, of the canonical encoding of its info dictionary:
// SHA-1 for a v1 or hybrid torrent (a magnet stub's own hash), SHA-256 for a hybrid or v2-only
// one. Both empty when the info dictionary cannot be encoded.
struct InfoHashes {
    TorrentVersion version = TorrentVersion::V1;
    std::string sha1Hex;
    std::string sha256Hex;
};
// `knownSha1Hex` may pass the SHA-1 the caller already has (a record's infoHash), so that a v1
// torrent is not digested twice. `stored`: of the info bytes as they stand in the file instead
// (CTorrent::StoredInfoBytes), where those are known.
InfoHashes InfoHashesOf(const CTorrent& torrent, std::string_view knownSha1Hex = {}, bool stored = false);

// What the caller wants of the links beside the torrent's own parts.
struct LinkOptions {
    bool trackers = true;                    // the torrent's trackers as tr
    std::vector<std::string> extraTrackers;  // tr after those, leaving out any already there
    bool storedHash = false;                 // xt from the info bytes as they stand
};

// Both links of one torrent.
struct TorrentLinks {
    // "magnet:?xt=urn:btih:" + the 40 hex digits of the SHA-1 info hash; for a v2-only torrent
    // (integer "meta version" 2 and no "pieces") "magnet:?xt=urn:btmh:1220" + the 64 lowercase
    // hex digits of the SHA-256 of the same canonical encoding of the info dictionary: that is
    // the hash its peers announce. A hybrid keeps its btih link, which reaches its v1 swarm.
    std::string link;
    // "magnet:?" then, each key only when it has a value, in this order:
    //   xt=urn:btih:<sha1> for a v1 or hybrid torrent, and xt=urn:btmh:1220<sha256> for a
    //   hybrid or v2-only one; dn=<NameAsUtf8>; xl=<ContentLengthOf, when above 0>; tr=<each
    //   tracker URL>; ws=<each web seed URL>; joined by "&", every value but the xt URNs
    //   through PercentEncode (text/percent_encoding.h), whatever its length.
    std::string fullLink;
    // The digests both links were made from, so that a caller showing them digests nothing twice.
    InfoHashes hashes;
};

// Both links, from one encoding of the info dictionary; both the bare kBtihPrefix when the info
// dictionary cannot be encoded. `knownSha1Hex` as InfoHashesOf takes it. `codePage`: the
// caller's default for a name that is not UTF-8 (NameAsUtf8's fallback).
TorrentLinks LinksOf(const CTorrent& torrent, const LinkOptions& options = {}, std::string_view knownSha1Hex = {},
                     std::string_view codePage = kDefaultCodePage);
// The same from the hashes the caller has (InfoHashesOf with options.storedHash).
TorrentLinks LinksOf(const CTorrent& torrent, const InfoHashes& hashes, const LinkOptions& options,
                     std::string_view codePage = kDefaultCodePage);
