#pragma once
// Magnet links of a loaded torrent: the short link the tool shows and copies, and the full link
// that also carries the name, the length, the trackers and the web seeds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"
#include "torrent/document/torrent.h"
#include "torrent/document/torrent_version.h"
#include "torrent/load/torrent_facts.h"

inline constexpr std::string_view kBtihPrefix = "magnet:?xt=urn:btih:";

// The torrent's name as UTF-8: its name bytes (TorrentFacts::name: "name.utf-8" when usable, else
// "name"; a magnet stub's "display-name") by the code-page rule (TextDecoder: UTF-8 as it is,
// else the torrent's declared code page, else `fallback`). Empty when there is no name. The bytes
// are taken as they are, zero bytes included.
ByteString NameAsUtf8(const TorrentFacts& facts, std::string_view fallback = kDefaultCodePage);

// What the caller wants of the links beside the torrent's own parts.
struct LinkOptions {
    bool trackers = true;                    // the torrent's trackers as tr
    std::vector<std::string> extraTrackers;  // tr after those, leaving out any already there
    bool storedHash = false;                 // xt from the info bytes as they stand
    bool fullLink = true;                    // false: no full link (left empty), for a caller that shows none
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
    //   hybrid or v2-only one; dn=<NameAsUtf8>; xl=<the content length, when above 0>; tr=<each
    //   tracker URL>; ws=<each web seed URL>; joined by "&", every value but the xt URNs
    //   through PercentEncode (text/percent_encoding.h), whatever its length.
    std::string fullLink;
};

// Both links; both the bare kBtihPrefix for a file that did not load. `codePage`: the caller's
// default for a name that is not UTF-8 (NameAsUtf8's fallback). std::bad_alloc when memory runs
// out.
TorrentLinks LinksOf(const TorrentFacts& facts, const LinkOptions& options = {},
                     std::string_view codePage = kDefaultCodePage);
// The links of a torrent at hand: LinksOf(FactsOf(torrent), ...).
TorrentLinks LinksOf(const CTorrent& torrent, const LinkOptions& options = {},
                     std::string_view codePage = kDefaultCodePage);
