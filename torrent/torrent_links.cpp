// The record and both links from one load.
#include "torrent/torrent_links.h"

#include <cerrno>
#include <fcntl.h>
#include <new>

#include "torrent/host_heap.h"
#include "torrent/load_failure.h"
#include "torrent/magnet_stub.h"
#include "torrent/torrent.h"
#include "torrent/torrent_review.h"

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

// Loads the torrent with `load`, reviews it, fills the links and then the record, and gives the
// load's outcome, which LastLoadOutcome() then gives too. Inside a host-heap conversion, so that
// running out of memory fails this file instead of ending the process.
template <typename Load>
LoadOutcome RecordAndLinks(Load load, CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links,
                           const LinkOptions& options, std::string_view codePage)
{
    const HostHeapConversion conversion;
    const bool loaded = load();
    LoadOutcome outcome = LastLoadOutcome();
    if (loaded) {
        ReviewLoadedTorrent(torrent, outcome);
        const InfoHashes hashes = InfoHashesOf(torrent, {}, options.storedHash);
        links = LinksOf(torrent, hashes, options, codePage);
        // The record last: it takes its filled state only when whole. Its info hash is the SHA-1
        // of the canonical encoding, which the links already carry unless they name another.
        const bool sameSha1 = !options.storedHash && hashes.version != TorrentVersion::V2Only && !MagnetStubOf(torrent);
        FillTorrentFileInfo(torrent, info, sameSha1 ? std::string_view(hashes.sha1Hex) : std::string_view());
    }
    SetLastLoadOutcome(outcome);
    return outcome;
}

}  // namespace

LoadOutcome LoadTorrentWithLinks(const char* path, CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links,
                                 const LinkOptions& options, std::string_view codePage)
{
    return LoadTorrentWithLinksAt(AT_FDCWD, path, torrent, info, links, options, codePage);
}

LoadOutcome LoadTorrentWithLinksAt(int dirFd, const char* name, CTorrent& torrent, TorrentFileInfo& info,
                                   TorrentLinks& links, const LinkOptions& options, std::string_view codePage)
{
    if (!name) {
        SetLastLoadOutcome({LoadFailure::CannotOpen, EINVAL});
        return LastLoadOutcome();
    }
    return RecordAndLinks([&] { return torrent.LoadFileAt(dirFd, name); }, torrent, info, links, options, codePage);
}

LoadOutcome LoadTorrentWithLinksFromStream(int fd, CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links,
                                           const LinkOptions& options, std::string_view codePage)
{
    return RecordAndLinks([&] { return torrent.LoadStream(fd); }, torrent, info, links, options, codePage);
}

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
        CTorrent torrent;
        outcome = LoadTorrentWithLinksAt(dirFd, name, torrent, *info, links);
    } catch (const std::bad_alloc&) {
        SetBareLinks(links);
        outcome = {LoadFailure::OutOfMemory};
    }
    SetLastLoadOutcome(outcome);
    return info;
}
