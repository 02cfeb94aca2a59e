// Magnet links: the hashes, the name and the percent-encoding.
#include "torrent/magnet_link.h"

#include <openssl/evp.h>

#include <memory>
#include <new>
#include <vector>

#include "sha1/sha1.h"
#include "text/hex.h"
#include "text/percent_encoding.h"
#include "text/utf8.h"
#include "torrent/link_parts.h"
#include "torrent/torrent_version.h"
#include "torrent/typed_lookup.h"

namespace {

constexpr std::string_view kBtmhPrefix = "magnet:?xt=urn:btmh:1220";  // 0x12 SHA-256, 0x20 bytes
constexpr std::string_view kMagnetScheme = "magnet:?";

// The hex digests a torrent's links need; empty texts when the info dictionary cannot be
// encoded.
struct InfoHashes {
    TorrentVersion version = TorrentVersion::V1;
    std::string sha1Hex;    // v1 and hybrid torrents
    std::string sha256Hex;  // hybrid and v2-only torrents
};

InfoHashes HashesOf(const CTorrent& torrent, std::string_view knownSha1Hex)
{
    InfoHashes hashes;
    hashes.version = VersionOf(torrent);
    const bool wantSha1 = hashes.version != TorrentVersion::V2Only;
    const bool wantSha256 = hashes.version != TorrentVersion::V1;
    if (wantSha1 && !knownSha1Hex.empty()) {
        hashes.sha1Hex = knownSha1Hex;
        if (!wantSha256)
            return hashes;
    }
    std::unique_ptr<char[]> storage;
    const std::string_view encoding = torrent.InfoEncoding(storage);
    if (encoding.empty())
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(encoding.data());
    const auto encodedLen = static_cast<uint32_t>(encoding.size());
    if (wantSha1 && hashes.sha1Hex.empty()) {
        CSHA1 sha;
        sha.AddData(bytes, encodedLen);
        sha.Finish();
        char text[64] = {};
        sha.FormatDigest(text, DigestHex);
        hashes.sha1Hex = text;
    }
    if (wantSha256) {
        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned int digestLen = 0;
        // It fails only when OpenSSL cannot allocate its digest context.
        if (EVP_Digest(bytes, encodedLen, digest, &digestLen, EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
        hashes.sha256Hex = LowerHex({reinterpret_cast<const char*>(digest), digestLen});
    }
    return hashes;
}

bool Usable(const InfoHashes& hashes)
{
    return !hashes.sha1Hex.empty() || !hashes.sha256Hex.empty();
}

std::string ShortLink(const InfoHashes& hashes)
{
    if (!Usable(hashes))
        return std::string(kBtihPrefix);
    if (hashes.version == TorrentVersion::V2Only)
        return std::string(kBtmhPrefix) + hashes.sha256Hex;
    return std::string(kBtihPrefix) + hashes.sha1Hex;
}

// Appends "&key=value", or "key=value" right after the scheme.
void AppendRawParameter(std::string& link, std::string_view key, std::string_view value)
{
    if (link.size() > kMagnetScheme.size())
        link += '&';
    link += key;
    link += '=';
    link += value;
}

// The same with the value percent-encoded; an empty value is left out with its key.
void AppendParameter(std::string& link, std::string_view key, std::string_view value)
{
    if (!value.empty())
        AppendRawParameter(link, key, PercentEncode(value));
}

std::string FullLink(const CTorrent& torrent, const InfoHashes& hashes, std::optional<int64_t> totalLength = {})
{
    if (!Usable(hashes))
        return std::string(kBtihPrefix);
    // The hashes go as they are, like in the short link: a URN of letters, digits and ":" is
    // valid in a query, and so the full link starts with the short one.
    std::string link(kMagnetScheme);
    if (!hashes.sha1Hex.empty())
        AppendRawParameter(link, "xt", "urn:btih:" + hashes.sha1Hex);
    if (!hashes.sha256Hex.empty())
        AppendRawParameter(link, "xt", "urn:btmh:1220" + hashes.sha256Hex);
    AppendParameter(link, "dn", NameAsUtf8(torrent));
    if (const int64_t length = ContentLengthOf(torrent, totalLength); length > 0)
        AppendParameter(link, "xl", std::to_string(length));
    for (const ByteString& url : TrackerUrlsOf(torrent))
        AppendParameter(link, "tr", url);
    for (const ByteString& url : WebSeedsOf(torrent))
        AppendParameter(link, "ws", url);
    return link;
}

// The bytes of the text under `key` of the info dictionary; empty when there is no text.
std::string_view TextOf(const CAtomDicti& info, const char* key)
{
    const CAtomString* text = LookupString(info, key);
    return text ? BytesOf(*text) : std::string_view();
}

}  // namespace

TorrentLinks LinksOf(const CTorrent& torrent, std::string_view sha1Hex, std::optional<int64_t> totalLength)
{
    const InfoHashes hashes = HashesOf(torrent, sha1Hex);
    return {ShortLink(hashes), FullLink(torrent, hashes, totalLength)};
}

ByteString NameAsUtf8(const CTorrent& torrent)
{
    const std::string_view utf8Name = TextOf(torrent.infoDict, "name.utf-8");
    if (!utf8Name.empty() && IsValidUtf8(utf8Name))
        return ByteString(utf8Name);
    return TextAsUtf8(TextOf(torrent.infoDict, "name"));
}
