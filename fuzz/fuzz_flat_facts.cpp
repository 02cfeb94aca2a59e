// The flat reading against the tree on fuzzed files. Bytes the flat parse takes decode to the same
// values in the tree, canonical info bytes included; and whatever the bytes, a load's facts (its
// failure and warnings, hashes, name, trackers, files ...) and links are those that CTorrent's
// tree gives, and so are the record and links of the load for printing. The input goes through a memory file, so no disk is touched.
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "bencode/document.h"
#include "bencode/flat_document.h"
#include "bencode/tree_value.h"
#include "fuzz/memory_file.h"
#include "tests/support/same_value.h"
#include "torrent/document/torrent.h"
#include "torrent/links/magnet_link.h"
#include "torrent/load/torrent_facts.h"
#include "torrent/record/host_heap.h"
#include "torrent/record/record_with_links.h"
#include "torrent/record/torrent_file_info.h"

namespace {

// A clock far past any file's times: no read is judged recently modified, so the two loads of one
// input cannot fall on either side of the moment a file stops being recent.
timespec SettledNow()
{
    return {4102444800, 0};
}

void CheckSameDecode(const std::string& path, std::string_view bytes)
{
    FlatTokens tokens;
    if (!ParseFlat(bytes, tokens))
        return;
    DecodedDocument document;
    Check(DecodeDocumentFile(path.c_str(), document) && !document.status.truncated);
    const FlatValue root = FlatRoot(tokens, bytes);
    Check(SameValue(TreeValue(document.root.get()), root));
    const FlatValue info = root.Lookup("info");
    const std::string_view canonicalInfo =
        document.canonicalInfo
            ? std::string_view(document.canonicalInfo, static_cast<size_t>(document.canonicalInfoLength))
            : std::string_view();
    Check(canonicalInfo == (info.IsDictionary() ? info.Encoded() : std::string_view()));
}

TorrentFacts TreeFacts(const std::string& path, FactsReading reading)
{
    CTorrent torrent;
    if (torrent.LoadFile(path))
        return FactsOf(torrent, LastLoadOutcome(), reading);
    TorrentFacts facts;
    facts.outcome = LastLoadOutcome();
    return facts;
}

bool SameLinks(const TorrentLinks& a, const TorrentLinks& b)
{
    return a.link == b.link && a.fullLink == b.fullLink;
}

bool SameText(Text a, Text b)
{
    return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

bool SameRecord(const TorrentFileInfo& a, const TorrentFileInfo& b)
{
    if (!SameText(a.announceList, b.announceList) || !SameText(a.comment, b.comment) ||
        !SameText(a.createdBy, b.createdBy) || !SameText(a.name, b.name) || !SameText(a.infoHash, b.infoHash) ||
        a.totalLength != b.totalLength || a.pieceLength != b.pieceLength || a.pieceCount != b.pieceCount ||
        a.creationDate != b.creationDate)
        return false;
    const int32_t count = a.fileLengths->elementCount;
    if (b.fileLengths->elementCount != count || a.filePaths->elementCount != count ||
        b.filePaths->elementCount != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (Int64Elements(a.fileLengths)[i] != Int64Elements(b.fileLengths)[i] ||
            !SameText(TextElements(a.filePaths)[i], TextElements(b.filePaths)[i]))
            return false;
    return true;
}

// The record and links of the load for printing (a flat reading when it can) against those the
// tree gives.
void CheckSameRecord(const std::string& path)
{
    TorrentLinks links;
    TorrentFileInfo* flat = GetTorrentFileInfoWithLinks(path.c_str(), links);
    const LoadOutcome outcome = LastLoadOutcome();
    TorrentFileInfo* tree = GetTorrentFileInfo(path.c_str());
    const TorrentFacts facts = TreeFacts(path, FactsReading::WithoutFiles);
    TorrentFacts outcomeAlone;
    outcomeAlone.outcome = outcome;
    TorrentFacts treeOutcomeAlone;
    treeOutcomeAlone.outcome = facts.outcome;
    Check(outcomeAlone == treeOutcomeAlone && SameLinks(links, LinksOf(facts)));
    Check(SameRecord(*flat, *tree));
    for (TorrentFileInfo* record : {flat, tree}) {
        FreeTorrentFileInfo(*record);
        RegisteredHostHeap().release(record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFileBytesClockSeam(SettledNow);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const MemoryFile& input = InputFile(data, size);
    CheckSameDecode(input.path, bytes);
    for (const FactsReading reading : {FactsReading::Whole, FactsReading::WithoutFiles}) {
        const TorrentFacts flat = LoadFactsAt(AT_FDCWD, input.path.c_str(), reading);
        const TorrentFacts tree = TreeFacts(input.path, reading);
        Check(flat == tree);
        Check(SameLinks(LinksOf(flat), LinksOf(tree)));
    }
    CheckSameRecord(input.path);
    return 0;
}
