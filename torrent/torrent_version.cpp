// Telling v1, hybrid and v2-only torrents apart.
#include "torrent/torrent_version.h"

// Only an integer "meta version" equal to 2 marks the second format; any other value, or none,
// means v1.
TorrentVersion VersionOf(const CTorrent& torrent)
{
    const CAtom* metaVersion = torrent.infoDict.Lookup("meta version");
    const bool secondFormat =
        metaVersion && metaVersion->IsLong() && static_cast<const CAtomLong*>(metaVersion)->GetValue() == 2;
    if (!secondFormat)
        return TorrentVersion::V1;
    // Keeping the v1 "pieces" makes it hybrid.
    return torrent.infoDict.Lookup("pieces") ? TorrentVersion::Hybrid : TorrentVersion::V2Only;
}
