#include "torrent/load/torrent_facts.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <tuple>

#include "bencode/flat_document.h"
#include "bencode/tree_value.h"
#include "text/code_page.h"
#include "text/utf8.h"
#include "torrent/document/first_bytes.h"
#include "torrent/document/link_parts.h"
#include "torrent/document/magnet_stub.h"
#include "torrent/document/torrent.h"
#include "torrent/document/value_queries.h"
#include "torrent/load/either_reading.h"
#include "torrent/load/tracker_credentials.h"

namespace {

// The info dictionary's canonical encoding, which its hashes digest, and its bytes as they stand
// in the file (empty when unknown).
struct InfoBytes {
    std::string_view canonical;
    std::string_view stored;
};

// The digests of the info dictionary, its canonical encoding's and its bytes' as they stand;
// true when those bytes are known and are not the canonical encoding.
bool TakeDigests(InfoBytes info, TorrentFacts& facts)
{
    const std::string_view canonical = info.canonical;
    const bool wantSha1 = facts.version != TorrentVersion::V2Only;
    const bool wantSha256 = facts.version != TorrentVersion::V1;
    facts.sha1 = Sha1Of(canonical);
    if (wantSha256)
        facts.sha256 = Sha256Of(canonical);
    const std::string_view stored = info.stored;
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
template <typename Value>
void TakeInfo(Value info, InfoBytes bytes, FactsReading reading, TorrentFacts& facts)
{
    facts.version = VersionOfInfo(info);
    const bool notCanonical = TakeDigests(bytes, facts);
    facts.name = NameBytesIn(info);
    ContentWalk walk =
        WalkContentOf(info, facts.version, reading == FactsReading::Whole ? ContentFiles::Kept : ContentFiles::LeftOut);
    facts.files = std::move(walk.files);
    facts.contentLength = walk.length;
    facts.pieceCount = walk.pieceCount;
    facts.pieceLength = PieceLengthIn(info);
    facts.isPrivate = IsPrivateInfo(info);
    if (facts.outcome.failure == LoadFailure::None)
        ReviewInfo(walk, notCanonical, facts);
}

// The facts of a document that loaded as `loaded` says, read through `root` and `info` (a
// TreeValue or a FlatValue of its top-level and info dictionaries); `infoBytes()` gives the
// info dictionary's InfoBytes, asked for only when there is one.
template <typename Value, typename InfoBytesOf>
TorrentFacts FactsIn(Value root, Value info, InfoBytesOf infoBytes, const LoadOutcome& loaded, FactsReading reading)
{
    TorrentFacts facts;
    facts.outcome = loaded;
    if (!loaded.Loaded())
        return facts;
    const std::optional<MagnetStub> stub =
        loaded.failure == LoadFailure::NoInfoDictionary ? MagnetStubIn(root) : std::nullopt;
    if (stub) {
        // A client's stub of a magnet link loads: its link is the hash it keeps.
        facts.outcome.failure = LoadFailure::None;
        facts.outcome.warnings.Add(LoadWarning::MagnetStub);
        facts.sha1 = stub->infoHash;
        facts.name = stub->displayName;
    } else {
        TakeInfo(info, infoBytes(), reading, facts);
    }
    facts.encoding = root.Lookup("encoding").Bytes();
    facts.trackers = TrackerUrlsIn(root);
    facts.webSeeds = WebSeedsIn(root);
    facts.creationSeconds = CreationSecondsIn(root, std::nullopt);
    // A file without an info dictionary that is no stub names no torrent: nothing to say of it.
    if (facts.outcome.failure == LoadFailure::None &&
        std::any_of(facts.trackers.begin(), facts.trackers.end(), HasTrackerCredentials))
        facts.outcome.warnings.Add(LoadWarning::TrackerCredentials);
    return facts;
}

// The facts of a file read whole into `bytes` (`status`: the read's), from either reading.
TorrentFacts FactsOfBytes(FileBytes&& bytes, const DecodeStatus& status, FactsReading reading)
{
    return WithEitherReading(
        std::move(bytes), status, [&status, reading](FlatValue root) { return FactsOfFlat(root, status, reading); },
        [reading](const CTorrent& torrent, bool loaded) {
            if (loaded)
                return FactsOf(torrent, LastLoadOutcome(), reading);
            TorrentFacts facts;
            facts.outcome = LastLoadOutcome();
            return facts;
        });
}

// Reads with `read(bytes, status)`, then takes the facts; out of memory anywhere is that file's
// failure.
template <typename Read>
TorrentFacts LoadFacts(Read read, FactsReading reading) noexcept
{
    TorrentFacts facts;
    try {
        FileBytes bytes;
        DecodeStatus status;
        if (read(bytes, status))
            facts = FactsOfBytes(std::move(bytes), status, reading);
        else
            facts.outcome = LoadOutcomeOf(status);
    } catch (const std::bad_alloc&) {
        ThreadFlatTokens().Release();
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
    std::unique_ptr<char[]> storage;
    const auto infoBytes = [&torrent, &storage] {
        const std::string_view canonical = torrent.InfoEncoding(storage);
        if (canonical.empty())
            throw std::bad_alloc();  // a loaded info dictionary fails to encode only without memory
        return InfoBytes{canonical, torrent.StoredInfoBytes()};
    };
    return FactsIn(TreeValue(&torrent.root), TreeValue(&torrent.infoDict), infoBytes, loaded, reading);
}

TorrentFacts FactsOfFlat(FlatValue root, const DecodeStatus& status, FactsReading reading)
{
    FlatValue info = root.Lookup("info");
    info = info.IsDictionary() ? info : FlatValue();
    LoadOutcome loaded = LoadOutcomeOf(status);
    loaded.failure = info ? LoadFailure::None : LoadFailure::NoInfoDictionary;
    // The whole document is canonical, and so are the info dictionary's own bytes; without one,
    // the hashes are those of the empty dictionary, and there are no bytes as they stand.
    const auto infoBytes = [info] { return info ? InfoBytes{info.Encoded(), info.Encoded()} : InfoBytes{"de", {}}; };
    return FactsIn(root, info, infoBytes, loaded, reading);
}

TorrentFacts FactsOf(const CTorrent& torrent, FactsReading reading)
{
    const bool hasInfo = TreeValue(&torrent.root).Lookup("info").IsDictionary();
    return FactsOf(torrent, LoadOutcome{hasInfo ? LoadFailure::None : LoadFailure::NoInfoDictionary}, reading);
}

TorrentFacts LoadFactsAt(int dirFd, const char* name, FactsReading reading)
{
    if (!name || *name == '\0') {
        // No name opens nothing; an empty one is a file that is not there.
        TorrentFacts facts;
        facts.outcome = {LoadFailure::CannotOpen, name ? ENOENT : EINVAL};
        SetLastLoadOutcome(facts.outcome);
        return facts;
    }
    return LoadFacts(
        [dirFd, name](FileBytes& bytes, DecodeStatus& status) {
            return bytes.ReadFileAt(dirFd, name, status, AcceptTorrentFirstBytes);
        },
        reading);
}

TorrentFacts LoadFactsFromStream(int fd, FactsReading reading)
{
    return LoadFacts(
        [fd](FileBytes& bytes, DecodeStatus& status) { return bytes.ReadStream(fd, status, AcceptTorrentFirstBytes); },
        reading);
}

TorrentFacts LoadFactsFromSource(ByteSource source, FactsReading reading)
{
    return LoadFacts(
        [source](FileBytes& bytes, DecodeStatus& status) {
            return bytes.ReadSource(source, status, AcceptTorrentFirstBytes);
        },
        reading);
}

bool TorrentFacts::operator==(const TorrentFacts& other) const
{
    return SameOutcome(outcome, other.outcome) && Members(*this) == Members(other);
}
