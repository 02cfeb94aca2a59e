#include "torrent/document/magnet_stub.h"

#include <algorithm>

#include "bencode/flat_document.h"
#include "bencode/tree_value.h"

template <typename Value>
std::optional<MagnetStub> MagnetStubIn(Value root)
{
    if (root.Lookup("info").IsDictionary())
        return std::nullopt;
    const Value magnetInfo = root.Lookup("magnet-info");
    const Value hash = magnetInfo.IsDictionary() ? magnetInfo.Lookup("info_hash") : Value();
    if (!hash.IsString() || hash.Bytes().size() != 20)
        return std::nullopt;
    MagnetStub stub;
    std::copy_n(reinterpret_cast<const uint8_t*>(hash.Bytes().data()), 20, stub.infoHash.begin());
    stub.displayName = magnetInfo.Lookup("display-name").Bytes();
    return stub;
}

template std::optional<MagnetStub> MagnetStubIn(TreeValue root);
template std::optional<MagnetStub> MagnetStubIn(FlatValue root);

std::optional<MagnetStub> MagnetStubOf(const CTorrent& torrent)
{
    return MagnetStubIn(TreeValue(&torrent.root));
}
