// Telling v1, hybrid and v2-only torrents apart.
#include "torrent/document/torrent_version.h"

#include "bencode/flat_document.h"
#include "bencode/tree_value.h"

template <typename Value>
TorrentVersion VersionOfInfo(Value info)
{
    const Value metaVersion = info.Lookup("meta version");
    const bool secondFormat = metaVersion.IsInteger() && metaVersion.Integer() == 2;
    if (!secondFormat)
        return TorrentVersion::V1;
    return info.Lookup("pieces") ? TorrentVersion::Hybrid : TorrentVersion::V2Only;
}

template TorrentVersion VersionOfInfo(TreeValue info);
template TorrentVersion VersionOfInfo(FlatValue info);

TorrentVersion VersionOf(const CTorrent& torrent)
{
    return VersionOfInfo(TreeValue(&torrent.infoDict));
}
