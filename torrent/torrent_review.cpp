#include "torrent/torrent_review.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "torrent/content_files.h"
#include "torrent/digests.h"
#include "torrent/link_parts.h"
#include "torrent/magnet_link.h"
#include "torrent/magnet_stub.h"
#include "torrent/torrent_version.h"
#include "torrent/typed_lookup.h"

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool QueryHasKey(std::string_view query)
{
    static constexpr std::string_view kKeys[] = {"passkey", "authkey", "pid", "uid", "secure", "torrent_pass", "key"};
    while (!query.empty()) {
        const size_t end = query.find_first_of("&;");
        const std::string_view parameter = query.substr(0, end);
        const std::string_view key = parameter.substr(0, parameter.find('='));
        for (const std::string_view wanted : kKeys)
            if (EqualsNoCase(key, wanted))
                return true;
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return false;
}

// A path segment of 32 hex digits right before "/announce": the personal key of many private
// trackers (unless it is all zeros).
bool HasKeySegment(std::string_view path)
{
    for (size_t at = path.find("/announce"); at != std::string_view::npos; at = path.find("/announce", at + 1)) {
        const size_t start = path.rfind('/', at == 0 ? 0 : at - 1);
        if (start == std::string_view::npos || at == 0)
            continue;
        const std::string_view segment = path.substr(start + 1, at - start - 1);
        // All zeros is the placeholder some public trackers put there: no one's key.
        if (segment.size() == 32 && std::all_of(segment.begin(), segment.end(), IsHexDigit) &&
            segment.find_first_not_of('0') != std::string_view::npos)
            return true;
    }
    return false;
}

// True when the info bytes as they stand are not the canonical encoding; then `otherHash` is
// their hash of the kind the link carries.
bool NotCanonical(const CTorrent& torrent, std::string& otherHash)
{
    const std::string_view stored = torrent.StoredInfoBytes();
    if (stored.empty())
        return false;
    std::unique_ptr<char[]> storage;
    const std::string_view canonical = torrent.InfoEncoding(storage);
    // Info bytes the decoder found canonical are their own encoding: the same span, not compared.
    const bool sameSpan = canonical.data() == stored.data() && canonical.size() == stored.size();
    if (canonical.empty() || sameSpan || canonical == stored)
        return false;
    otherHash = VersionOf(torrent) == TorrentVersion::V2Only ? Sha256Hex(stored) : Sha1Hex(stored);
    return true;
}

// The two halves of a hybrid name different files, or the same files with other lengths.
bool HalvesDisagree(const CTorrent& torrent)
{
    std::optional<std::vector<ContentFile>> v1 = V1FilesOf(torrent);
    std::optional<std::vector<ContentFile>> v2 = FileTreeFilesOf(torrent);
    if (!v1 || !v2)
        return true;
    const auto byPath = [](const ContentFile& a, const ContentFile& b) {
        return a.path != b.path ? a.path < b.path : a.length < b.length;
    };
    std::sort(v1->begin(), v1->end(), byPath);
    std::sort(v2->begin(), v2->end(), byPath);
    return !std::equal(v1->begin(), v1->end(), v2->begin(), v2->end(), [](const ContentFile& a, const ContentFile& b) {
        return a.path == b.path && a.length == b.length;
    });
}

}  // namespace

bool HasTrackerCredentials(std::string_view url)
{
    const size_t question = url.find('?');
    const std::string_view query = question == std::string_view::npos ? std::string_view() : url.substr(question + 1);
    const std::string_view beforeQuery = url.substr(0, question);
    return QueryHasKey(query.substr(0, query.find('#'))) || HasKeySegment(beforeQuery);
}

void ReviewLoadedTorrent(const CTorrent& torrent, LoadOutcome& outcome)
{
    if (!outcome.Loaded())
        return;
    LoadWarnings& warnings = outcome.warnings;
    if (outcome.failure == LoadFailure::NoInfoDictionary) {
        if (!MagnetStubOf(torrent))
            return;  // a link of nothing: there is nothing more to say about it
        outcome.failure = LoadFailure::None;
        warnings.Add(LoadWarning::MagnetStub);
    } else {
        std::string otherHash;
        if (NotCanonical(torrent, otherHash)) {
            warnings.Add(LoadWarning::NotCanonical);
            warnings.SetOtherInfoHash(otherHash);
        }
        if (VersionOf(torrent) == TorrentVersion::Hybrid && HalvesDisagree(torrent))
            warnings.Add(LoadWarning::V1V2Mismatch);
        if (HasNegativeLength(torrent))
            warnings.Add(LoadWarning::NegativeLength);
        if (NameAsUtf8(torrent).empty())
            warnings.Add(LoadWarning::NoName);
    }
    for (const ByteString& url : TrackerUrlsOf(torrent)) {
        if (HasTrackerCredentials(url)) {
            warnings.Add(LoadWarning::TrackerCredentials);
            break;
        }
    }
}

bool IsPrivate(const CTorrent& torrent)
{
    const CAtomLong* isPrivate = LookupInteger(torrent.infoDict, "private");
    return isPrivate && isPrivate->GetValue() == 1;
}
