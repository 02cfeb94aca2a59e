// Magnet links: the hashes, the name and the parameters.
#include "torrent/magnet_link.h"

#include <algorithm>
#include <memory>
#include <new>

#include "text/hex.h"
#include "text/percent_encoding.h"
#include "text/utf8.h"
#include "torrent/content_files.h"
#include "torrent/digests.h"
#include "torrent/link_parts.h"
#include "torrent/magnet_stub.h"
#include "torrent/typed_lookup.h"

namespace {

constexpr std::string_view kBtmhPrefix = "magnet:?xt=urn:btmh:1220";  // 0x12 SHA-256, 0x20 bytes
constexpr std::string_view kMagnetScheme = "magnet:?";

// A link can name a torrent only with at least one hash; InfoHashesOf gives none when it has no
// info bytes to digest.
bool Usable(const InfoHashes& hashes)
{
    return !hashes.sha1Hex.empty() || !hashes.sha256Hex.empty();
}

// A v2-only torrent's short link carries its SHA-256 as a btmh URN, and any other torrent, hybrids
// included, carries its SHA-1 as btih. With no hash, both links are the bare prefix.
std::string ShortLink(const InfoHashes& hashes)
{
    if (!Usable(hashes))
        return std::string(kBtihPrefix);
    if (hashes.version == TorrentVersion::V2Only)
        return std::string(kBtmhPrefix) + hashes.sha256Hex;
    return std::string(kBtihPrefix) + hashes.sha1Hex;
}

// Appends "&key=", or "key=" right after the scheme.
void AppendKey(std::string& link, std::string_view key)
{
    // A link no longer than the scheme holds no parameter yet, so the first parameter takes no
    // '&'.
    if (link.size() > kMagnetScheme.size())
        link += '&';
    link += key;
    link += '=';
}

// Appends "&key=value" (or "key=value" right after the scheme).
void AppendRawParameter(std::string& link, std::string_view key, std::string_view value)
{
    AppendKey(link, key);
    link += value;
}

// The same with the value percent-encoded; an empty value is left out with its key.
void AppendParameter(std::string& link, std::string_view key, std::string_view value)
{
    if (value.empty())
        return;
    AppendKey(link, key);
    AppendPercentEncoded(link, value);
}

// The torrent's own trackers come first, unless options.trackers is false. Then comes each extra
// tracker that is not empty and not already listed, byte for byte: torrent [A, B] with extras [B,
// C, ""] gives [A, B, C].
std::vector<ByteString> Trackers(const CTorrent& torrent, const LinkOptions& options)
{
    std::vector<ByteString> urls;
    if (options.trackers)
        urls = TrackerUrlsOf(torrent);
    for (const std::string& url : options.extraTrackers) {
        if (!url.empty() && std::find(urls.begin(), urls.end(), url) == urls.end())
            urls.push_back(url);
    }
    return urls;
}

std::string FullLink(const CTorrent& torrent, const InfoHashes& hashes, const LinkOptions& options,
                     std::string_view codePage)
{
    if (!Usable(hashes))
        return std::string(kBtihPrefix);
    // The hashes go as they are, like in the short link: a URN of letters, digits and ":" is
    // valid in a query, and so the full link starts with the short one.
    std::string link(kMagnetScheme);
    // Parameters go in this order: SHA-1 xt, SHA-256 xt, dn, xl, then tr and ws in list order. A
    // hybrid's link therefore carries both URNs.
    if (!hashes.sha1Hex.empty())
        AppendRawParameter(link, "xt", "urn:btih:" + hashes.sha1Hex);
    if (!hashes.sha256Hex.empty())
        AppendRawParameter(link, "xt", "urn:btmh:1220" + hashes.sha256Hex);
    // dn is left out when the name converts to nothing, and xl is left out unless the content
    // length is above 0.
    AppendParameter(link, "dn", NameAsUtf8(torrent, codePage));
    if (const int64_t length = ContentLengthOf(torrent); length > 0)
        AppendParameter(link, "xl", std::to_string(length));
    for (const ByteString& url : Trackers(torrent, options))
        AppendParameter(link, "tr", url);
    for (const ByteString& url : WebSeedsOf(torrent))
        AppendParameter(link, "ws", url);
    return link;
}

// The bytes of the text under `key`; empty when there is no text.
std::string_view TextOf(const CAtomDicti& dict, const char* key)
{
    const CAtomString* text = LookupString(dict, key);
    return text ? BytesOf(*text) : std::string_view();
}

}  // namespace

std::string_view DeclaredCodePageOf(const CTorrent& torrent)
{
    return TextOf(torrent.root, "encoding");
}

// A magnet stub's display name is converted with the declared code page. A non-empty, valid
// "name.utf-8" is used as is; otherwise "name" is converted, with `fallback` passed along to
// TextAsUtf8.
ByteString NameAsUtf8(const CTorrent& torrent, std::string_view fallback)
{
    if (const std::optional<MagnetStub> stub = MagnetStubOf(torrent))
        return TextAsUtf8(stub->displayName, DeclaredCodePageOf(torrent), fallback);
    const std::string_view utf8Name = TextOf(torrent.infoDict, "name.utf-8");
    if (!utf8Name.empty() && IsValidUtf8(utf8Name))
        return ByteString(utf8Name);
    return TextAsUtf8(TextOf(torrent.infoDict, "name"), DeclaredCodePageOf(torrent), fallback);
}

InfoHashes InfoHashesOf(const CTorrent& torrent, std::string_view knownSha1Hex, bool stored)
{
    InfoHashes hashes;
    if (const std::optional<MagnetStub> stub = MagnetStubOf(torrent)) {
        // A stub has no info bytes, so its one stored hash is the SHA-1, and the version keeps the
        // InfoHashes default.
        hashes.sha1Hex = LowerHex({reinterpret_cast<const char*>(stub->infoHash.data()), stub->infoHash.size()});
        return hashes;
    }
    hashes.version = VersionOf(torrent);
    const bool wantSha1 = hashes.version != TorrentVersion::V2Only;
    const bool wantSha256 = hashes.version != TorrentVersion::V1;
    std::unique_ptr<char[]> storage;
    // With `stored`, the info bytes as they stand in the file are digested. Without it, or when
    // there are none, the canonical encoding is digested instead.
    std::string_view bytes = stored ? torrent.StoredInfoBytes() : std::string_view();
    if (bytes.empty()) {
        // A SHA-1 the caller already has is reused, so a v1 torrent is not hashed again; a hybrid
        // still needs the bytes for its SHA-256.
        if (wantSha1 && !knownSha1Hex.empty()) {
            hashes.sha1Hex = knownSha1Hex;
            if (!wantSha256)
                return hashes;
        }
        // `bytes` may point into `storage`, which is declared earlier so that it lives until both
        // digests are done.
        bytes = torrent.InfoEncoding(storage);
        // No encoding gives empty hashes, dropping any known SHA-1 too, so both links become the
        // bare prefix.
        if (bytes.empty())
            return {};
    }
    if (wantSha1 && hashes.sha1Hex.empty())
        hashes.sha1Hex = Sha1Hex(bytes);
    if (wantSha256)
        hashes.sha256Hex = Sha256Hex(bytes);
    return hashes;
}

TorrentLinks LinksOf(const CTorrent& torrent, const LinkOptions& options, std::string_view knownSha1Hex,
                     std::string_view codePage)
{
    // Digests once here, following options.storedHash, then builds both links from the same
    // hashes, which are returned with them.
    return LinksOf(torrent, InfoHashesOf(torrent, knownSha1Hex, options.storedHash), options, codePage);
}

TorrentLinks LinksOf(const CTorrent& torrent, const InfoHashes& hashes, const LinkOptions& options,
                     std::string_view codePage)
{
    return {ShortLink(hashes), FullLink(torrent, hashes, options, codePage), hashes};
}
