// Telling v1, hybrid and v2-only torrents apart.
#include "torrent/document/torrent_version.h"

#include "torrent/document/typed_lookup.h"

TorrentVersion VersionOf(const CTorrent& torrent)
{
    const CAtomLong* metaVersion = LookupInteger(torrent.infoDict, "meta version");
    const bool secondFormat = metaVersion && metaVersion->GetValue() == 2;
    if (!secondFormat)
        return TorrentVersion::V1;
    // Plain Lookup takes a value of any kind here, so a "pieces" that is not a string still makes
    // the torrent hybrid rather than v2-only.
    return torrent.infoDict.Lookup("pieces") ? TorrentVersion::Hybrid : TorrentVersion::V2Only;
}
