// The record and both links from one load.
#include "torrent/record/record_with_links.h"

#include <cerrno>
#include <fcntl.h>
#include <new>

#include "bencode/flat_document.h"
#include "bencode/tree_value.h"
#include "torrent/document/first_bytes.h"
#include "torrent/document/torrent.h"
#include "torrent/load/digests.h"
#include "torrent/load/either_reading.h"
#include "torrent/load/torrent_facts.h"
#include "torrent/outcome/load_failure.h"
#include "torrent/record/host_heap.h"

namespace {

// The links of a file that did not load. The prefix needs memory of its own: without it the
// links stay empty, and the caller still goes on.
void SetBareLinks(TorrentLinks& links) noexcept
{
    try {
        links.link = kBtihPrefix;
        links.fullLink = kBtihPrefix;
    } catch (const std::bad_alloc&) {
        links.link.clear();
        links.fullLink.clear();
    }
}

// The record's info hash: the SHA-1 of the canonical encoding, which the facts hold unless they
// keep a magnet stub's own; a stub's record hashes its empty info dictionary.
std::string RecordHash(const TorrentFacts& facts)
{
    return facts.IsMagnetStub() ? HexOf(Sha1Of("de")) : HexOf(facts.sha1);
}

// The links of `facts` and the record of the document they were taken from, read through `root`
// and `infoDict` (of either reading); the facts' outcome.
template <typename Value>
LoadOutcome LinksAndRecord(const TorrentFacts& facts, Value root, Value infoDict, TorrentFileInfo& info,
                           TorrentLinks& links)
{
    links = LinksOf(facts);
    FillTorrentFileInfoFrom(root, infoDict, info, RecordHash(facts));
    return facts.outcome;
}

// Reads the file, takes its facts and links, then fills the record, and gives the outcome: from
// the flat reading of a canonical file, from CTorrent's tree otherwise. Inside a host-heap
// conversion, so that running out of memory fails this file instead of ending the process.
// std::bad_alloc passes through, and `info` is then still empty. The record lists the files
// itself, so the facts are taken without them.
LoadOutcome RecordAndLinks(int dirFd, const char* name, TorrentFileInfo& info, TorrentLinks& links)
{
    const HostHeapConversion conversion;
    if (*name == '\0')
        return {LoadFailure::CannotOpen, ENOENT};
    FileBytes bytes;
    DecodeStatus status;
    if (!bytes.ReadFileAt(dirFd, name, status, AcceptTorrentFirstBytes))
        return LoadOutcomeOf(status);
    return WithEitherReading(
        std::move(bytes), status,
        [&status, &info, &links](FlatValue root) {
            const FlatValue infoDict = root.Lookup("info");
            return LinksAndRecord(FactsOfFlat(root, status, FactsReading::WithoutFiles), root,
                                  infoDict.IsDictionary() ? infoDict : FlatValue(), info, links);
        },
        [&info, &links](const CTorrent& torrent, bool loaded) {
            if (!loaded)
                return LastLoadOutcome();
            return LinksAndRecord(FactsOf(torrent, LastLoadOutcome(), FactsReading::WithoutFiles),
                                  TreeValue(&torrent.root), TreeValue(&torrent.infoDict), info, links);
        });
}

}  // namespace

TorrentFileInfo* GetTorrentFileInfoWithLinks(const char* path, TorrentLinks& links)
{
    return GetTorrentFileInfoWithLinksAt(AT_FDCWD, path, links);
}

TorrentFileInfo* GetTorrentFileInfoWithLinksAt(int dirFd, const char* name, TorrentLinks& links)
{
    // The record itself is had before the conversion, by the host heap's own rule.
    auto* info = static_cast<TorrentFileInfo*>(AllocateHostBlock(sizeof(TorrentFileInfo)));
    InitTorrentFileInfo(*info);
    SetBareLinks(links);
    // Out of memory anywhere on the way, the host heap's texts and arrays included, is a failure
    // of this file only: the record stays empty (it is filled last, and only when whole), and
    // every value and buffer made so far goes with its owner.
    LoadOutcome outcome;
    try {
        outcome = name ? RecordAndLinks(dirFd, name, *info, links) : LoadOutcome{LoadFailure::CannotOpen, EINVAL};
    } catch (const std::bad_alloc&) {
        SetBareLinks(links);
        outcome = {LoadFailure::OutOfMemory};
    }
    SetLastLoadOutcome(outcome);
    return info;
}
