// Magnet links: the hashes, the name and the parameters.
#include "torrent/links/magnet_link.h"

#include <algorithm>

#include "text/percent_encoding.h"

namespace {

// The hex digests a torrent's links carry: SHA-1 for a v1 or hybrid torrent (a magnet stub's own
// hash), SHA-256 for a hybrid or v2-only one. Both empty for a file that did not load.
struct InfoHashes {
    TorrentVersion version = TorrentVersion::V1;
    std::string sha1Hex;
    std::string sha256Hex;
};

constexpr std::string_view kBtmhPrefix = "magnet:?xt=urn:btmh:1220";  // 0x12 SHA-256, 0x20 bytes
constexpr std::string_view kMagnetScheme = "magnet:?";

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

// Appends "&key=", or "key=" right after the scheme.
void AppendKey(std::string& link, std::string_view key)
{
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

std::vector<std::string_view> Trackers(const TorrentFacts& facts, const LinkOptions& options)
{
    std::vector<std::string_view> urls;
    if (options.trackers)
        urls.assign(facts.trackers.begin(), facts.trackers.end());
    for (const std::string& url : options.extraTrackers) {
        if (!url.empty() && std::find(urls.begin(), urls.end(), url) == urls.end())
            urls.emplace_back(url);
    }
    return urls;
}

std::string FullLink(const TorrentFacts& facts, const InfoHashes& hashes, const LinkOptions& options,
                     std::string_view codePage)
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
    AppendParameter(link, "dn", NameAsUtf8(facts, codePage));
    if (facts.contentLength > 0)
        AppendParameter(link, "xl", std::to_string(facts.contentLength));
    for (const std::string_view url : Trackers(facts, options))
        AppendParameter(link, "tr", url);
    for (const std::string& url : facts.webSeeds)
        AppendParameter(link, "ws", url);
    return link;
}

// Of the canonical encoding of the info dictionary, or with `stored` of the info bytes as they
// stand in the file, where those are known.
InfoHashes InfoHashesOf(const TorrentFacts& facts, bool stored)
{
    if (!facts.outcome.Loaded())
        return {};
    InfoHashes hashes;
    if (facts.IsMagnetStub()) {
        hashes.sha1Hex = HexOf(facts.sha1);
        return hashes;
    }
    hashes.version = facts.version;
    const bool useStored = stored && (facts.storedSha1 || facts.storedSha256);
    if (facts.version != TorrentVersion::V2Only)
        hashes.sha1Hex = HexOf(useStored && facts.storedSha1 ? *facts.storedSha1 : facts.sha1);
    if (facts.version != TorrentVersion::V1) {
        const std::optional<Sha256Digest>& sha256 = useStored ? facts.storedSha256 : facts.sha256;
        if (sha256)
            hashes.sha256Hex = HexOf(*sha256);
    }
    return hashes;
}

}  // namespace

ByteString NameAsUtf8(const TorrentFacts& facts, std::string_view fallback)
{
    return TextAsUtf8(facts.name, facts.encoding, fallback);
}

TorrentLinks LinksOf(const TorrentFacts& facts, const LinkOptions& options, std::string_view codePage)
{
    const InfoHashes hashes = InfoHashesOf(facts, options.storedHash);
    return {ShortLink(hashes), options.fullLink ? FullLink(facts, hashes, options, codePage) : std::string()};
}

TorrentLinks LinksOf(const CTorrent& torrent, const LinkOptions& options, std::string_view codePage)
{
    return LinksOf(FactsOf(torrent, FactsReading::WithoutFiles), options, codePage);
}
