#include "torrent/load/torrent_facts.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <tuple>

#include "text/code_page.h"
#include "text/utf8.h"
#include "torrent/document/link_parts.h"
#include "torrent/document/magnet_stub.h"
#include "torrent/document/torrent.h"
#include "torrent/document/typed_lookup.h"
#include "torrent/load/tracker_credentials.h"

namespace {

std::string_view TextOf(const CAtomDicti& dict, std::string_view key)
{
    const CAtomString* text = LookupString(dict, key);
    return text ? BytesOf(*text) : std::string_view();
}

// "name.utf-8" when it is a well-formed, non-empty UTF-8 text, else "name".
std::string_view NameBytesOf(const CAtomDicti& info)
{
    const std::string_view utf8Name = TextOf(info, "name.utf-8");
    return !utf8Name.empty() && IsValidUtf8(utf8Name) ? utf8Name : TextOf(info, "name");
}

// The digests of the info dictionary, its canonical encoding's and its bytes' as they stand;
// true when those bytes are known and are not the canonical encoding.
bool TakeDigests(const CTorrent& torrent, TorrentFacts& facts)
{
    std::unique_ptr<char[]> storage;
    const std::string_view canonical = torrent.InfoEncoding(storage);
    if (canonical.empty())
        throw std::bad_alloc();  // a loaded info dictionary fails to encode only without memory
    const bool wantSha1 = facts.version != TorrentVersion::V2Only;
    const bool wantSha256 = facts.version != TorrentVersion::V1;
    facts.sha1 = Sha1Of(canonical);
    if (wantSha256)
        facts.sha256 = Sha256Of(canonical);
    const std::string_view stored = torrent.StoredInfoBytes();
    if (stored.empty())
        return false;
    // Info bytes the decoder found canonical are their own encoding: the same span, not compared.
    const bool same = (stored.data() == canonical.data() && stored.size() == canonical.size()) || stored == canonical;
    if (wantSha1)
        facts.storedSha1 = same ? facts.sha1 : Sha1Of(stored);
    if (wantSha256)
        facts.storedSha256 = same ? *facts.sha256 : Sha256Of(stored);
    return !same;
}

bool NoName(const TorrentFacts& facts)
{
    // A name that is UTF-8 reads as itself; any other is read by the default code page, which
    // may still read it as nothing (a lone byte-order mark of a declared UTF-16).
    return facts.name.empty() ||
           (!IsValidUtf8(facts.name) && TextAsUtf8(facts.name, facts.encoding, kDefaultCodePage).empty());
}

// The warnings of a torrent with an info dictionary, in their order.
void ReviewInfo(const ContentWalk& walk, bool notCanonical, TorrentFacts& facts)
{
    LoadWarnings& warnings = facts.outcome.warnings;
    if (notCanonical) {
        warnings.Add(LoadWarning::NotCanonical);
        warnings.SetOtherInfoHash(facts.version == TorrentVersion::V2Only ? HexOf(*facts.storedSha256)
                                                                          : HexOf(*facts.storedSha1));
    }
    if (walk.halvesDisagree)
        warnings.Add(LoadWarning::V1V2Mismatch);
    if (walk.negativeLength)
        warnings.Add(LoadWarning::NegativeLength);
    if (NoName(facts))
        warnings.Add(LoadWarning::NoName);
}

// What the info dictionary says, and its warnings.
void TakeInfo(const CTorrent& torrent, FactsReading reading, TorrentFacts& facts)
{
    facts.version = VersionOf(torrent);
    const bool notCanonical = TakeDigests(torrent, facts);
    facts.name = NameBytesOf(torrent.infoDict);
    ContentWalk walk = WalkContent(torrent, facts.version,
                                   reading == FactsReading::Whole ? ContentFiles::Kept : ContentFiles::LeftOut);
    facts.files = std::move(walk.files);
    facts.contentLength = walk.length;
    facts.pieceCount = walk.pieceCount;
    facts.pieceLength = torrent.GetPieceLength();
    facts.isPrivate = IsPrivate(torrent);
    if (facts.outcome.failure == LoadFailure::None)
        ReviewInfo(walk, notCanonical, facts);
}

// Loads with `load`, then takes the facts; out of memory anywhere is that file's failure.
template <typename Load>
TorrentFacts LoadFacts(Load load, FactsReading reading) noexcept
{
    TorrentFacts facts;
    try {
        CTorrent torrent;
        if (load(torrent))
            facts = FactsOf(torrent, LastLoadOutcome(), reading);
        else
            facts.outcome = LastLoadOutcome();
    } catch (const std::bad_alloc&) {
        facts = TorrentFacts();
        facts.outcome = {LoadFailure::OutOfMemory};
    }
    SetLastLoadOutcome(facts.outcome);
    return facts;
}

bool SameOutcome(const LoadOutcome& a, const LoadOutcome& b)
{
    return a.failure == b.failure && a.systemError == b.systemError && a.offset == b.offset &&
           std::equal(a.warnings.begin(), a.warnings.end(), b.warnings.begin(), b.warnings.end()) &&
           a.warnings.OtherInfoHash() == b.warnings.OtherInfoHash();
}

auto Members(const TorrentFacts& f)
{
    return std::tie(f.version, f.sha1, f.sha256, f.storedSha1, f.storedSha256, f.name, f.encoding, f.trackers,
                    f.webSeeds, f.contentLength, f.pieceLength, f.pieceCount, f.isPrivate, f.creationSeconds, f.files);
}

}  // namespace

TorrentFacts FactsOf(const CTorrent& torrent, const LoadOutcome& loaded, FactsReading reading)
{
    TorrentFacts facts;
    facts.outcome = loaded;
    if (!loaded.Loaded())
        return facts;
    const std::optional<MagnetStub> stub =
        loaded.failure == LoadFailure::NoInfoDictionary ? MagnetStubOf(torrent) : std::nullopt;
    if (stub) {
        // A client's stub of a magnet link loads: its link is the hash it keeps.
        facts.outcome.failure = LoadFailure::None;
        facts.outcome.warnings.Add(LoadWarning::MagnetStub);
        facts.sha1 = stub->infoHash;
        facts.name = stub->displayName;
    } else {
        TakeInfo(torrent, reading, facts);
    }
    facts.encoding = TextOf(torrent.root, "encoding");
    facts.trackers = TrackerUrlsOf(torrent);
    facts.webSeeds = WebSeedsOf(torrent);
    facts.creationSeconds = torrent.CreationSeconds(std::nullopt);
    // A file without an info dictionary that is no stub names no torrent: nothing to say of it.
    if (facts.outcome.failure == LoadFailure::None &&
        std::any_of(facts.trackers.begin(), facts.trackers.end(), HasTrackerCredentials))
        facts.outcome.warnings.Add(LoadWarning::TrackerCredentials);
    return facts;
}

TorrentFacts FactsOf(const CTorrent& torrent, FactsReading reading)
{
    const bool hasInfo = LookupDicti(torrent.root, "info") != nullptr;
    return FactsOf(torrent, LoadOutcome{hasInfo ? LoadFailure::None : LoadFailure::NoInfoDictionary}, reading);
}

TorrentFacts LoadFactsAt(int dirFd, const char* name, FactsReading reading)
{
    if (!name) {
        TorrentFacts facts;
        facts.outcome = {LoadFailure::CannotOpen, EINVAL};
        SetLastLoadOutcome(facts.outcome);
        return facts;
    }
    return LoadFacts([dirFd, name](CTorrent& torrent) { return torrent.LoadFileAt(dirFd, name); }, reading);
}

TorrentFacts LoadFactsFromStream(int fd, FactsReading reading)
{
    return LoadFacts([fd](CTorrent& torrent) { return torrent.LoadStream(fd); }, reading);
}

TorrentFacts LoadFactsFromSource(ByteSource source, FactsReading reading)
{
    return LoadFacts([source](CTorrent& torrent) { return torrent.LoadSource(source); }, reading);
}

bool TorrentFacts::operator==(const TorrentFacts& other) const
{
    return SameOutcome(outcome, other.outcome) && Members(*this) == Members(other);
}
