/*
 * Reads the info hash and display name of a torrent kept before its metadata came. A torrent with
 * "info", or a hash that is not exactly 20 bytes, gives nothing.
 */
#include "torrent/document/magnet_stub.h"

#include <algorithm>

#include "torrent/document/typed_lookup.h"

std::optional<MagnetStub> MagnetStubOf(const CTorrent& torrent)
{
    if (LookupDicti(torrent.root, "info"))
        return std::nullopt;
    const CAtomDicti* magnetInfo = LookupDicti(torrent.root, "magnet-info");
    const CAtomString* hash = magnetInfo ? LookupString(*magnetInfo, "info_hash") : nullptr;
    if (!hash || hash->length != 20)
        return std::nullopt;
    MagnetStub stub;
    std::copy_n(reinterpret_cast<const uint8_t*>(hash->bytes), 20, stub.infoHash.begin());
    // A "display-name" that is not a text leaves the name empty.
    if (const CAtomString* name = LookupString(*magnetInfo, "display-name"))
        stub.displayName = BytesOf(*name);
    return stub;
}
