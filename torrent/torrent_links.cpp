// The record and both links from one load.
#include "torrent/torrent_links.h"

#include "torrent/host_heap.h"
#include "torrent/torrent.h"

TorrentFileInfo* GetTorrentFileInfoWithLinks(const char* path, TorrentLinks& links)
{
    auto* info = static_cast<TorrentFileInfo*>(RegisteredHostHeap().allocate(sizeof(TorrentFileInfo)));
    InitTorrentFileInfo(*info);
    links.link = kBtihPrefix;
    links.fullLink = kBtihPrefix;
    if (!path)
        return info;
    CTorrent torrent;
    if (torrent.LoadFile(path)) {
        FillTorrentFileInfo(torrent, *info);
        links = LinksOf(torrent, info->infoHash ? std::string_view(info->infoHash) : std::string_view());
    }
    return info;
}
