// The record and both links from one load.
#include "torrent/torrent_links.h"

#include <cerrno>
#include <fcntl.h>
#include <new>

#include "torrent/host_heap.h"
#include "torrent/load_failure.h"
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
    const bool loaded = torrent.LoadFileAt(dirFd, name);
    LoadOutcome outcome = LastLoadOutcome();
    if (loaded) {
        ReviewLoadedTorrent(torrent, outcome);
        FillTorrentFileInfo(torrent, info);
        links =
            LinksOf(torrent, options, info.infoHash ? std::string_view(info.infoHash) : std::string_view(), codePage);
    }
    SetLastLoadOutcome(outcome);
    return outcome;
}

TorrentFileInfo* GetTorrentFileInfoWithLinks(const char* path, TorrentLinks& links)
{
    return GetTorrentFileInfoWithLinksAt(AT_FDCWD, path, links);
}

TorrentFileInfo* GetTorrentFileInfoWithLinksAt(int dirFd, const char* name, TorrentLinks& links)
{
    auto* info = static_cast<TorrentFileInfo*>(RegisteredHostHeap().allocate(sizeof(TorrentFileInfo)));
    InitTorrentFileInfo(*info);
    SetBareLinks(links);
    // Out of memory anywhere on the way is a failure of this file only: the record goes back to
    // its empty state, and every value and buffer made so far goes with its owner.
    LoadOutcome outcome;
    try {
        CTorrent torrent;
        outcome = LoadTorrentWithLinksAt(dirFd, name, torrent, *info, links);
    } catch (const std::bad_alloc&) {
        FreeTorrentFileInfo(*info);
        InitTorrentFileInfo(*info);
        SetBareLinks(links);
        outcome = {LoadFailure::OutOfMemory};
    }
    SetLastLoadOutcome(outcome);
    return info;
}
