// The record and both links from one load.
#include "torrent/torrent_links.h"

#include <cerrno>
#include <fcntl.h>
#include <new>

#include "torrent/host_heap.h"
#include "torrent/load_failure.h"
#include "torrent/torrent.h"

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

// The record and the links of a torrent just loaded (when `loaded`), and the load's outcome.
LoadOutcome RecordAndLinks(bool loaded, CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links)
{
    const LoadOutcome outcome = LastLoadOutcome();
    if (loaded) {
        FillTorrentFileInfo(torrent, info);
        links =
            LinksOf(torrent, info.infoHash ? std::string_view(info.infoHash) : std::string_view(), info.totalLength);
    }
    return outcome;
}

}  // namespace

LoadOutcome LoadTorrentWithLinks(const char* path, CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links)
{
    return LoadTorrentWithLinksAt(AT_FDCWD, path, torrent, info, links);
}

LoadOutcome LoadTorrentWithLinksAt(int dirFd, const char* name, CTorrent& torrent, TorrentFileInfo& info,
                                   TorrentLinks& links)
{
    if (!name) {
        SetLastLoadOutcome({LoadFailure::CannotOpen, EINVAL});
        return LastLoadOutcome();
    }
    return RecordAndLinks(torrent.LoadFileAt(dirFd, name), torrent, info, links);
}

LoadOutcome LoadTorrentWithLinksFromStream(int fd, CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links)
{
    return RecordAndLinks(torrent.LoadStream(fd), torrent, info, links);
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
