// TorrentFileInfo: a CTorrent's answers shaped into one record in the shared heap.
#include "torrent/record/torrent_file_info.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "torrent/document/torrent.h"
#include "torrent/document/total_length.h"
#include "torrent/outcome/load_failure.h"
#include "torrent/record/date_rule.h"
#include "torrent/record/host_heap.h"

namespace {

// A new array block in the host's form with `count` zeroed elements of 8 bytes each.
HostArray* NewHostArray(size_t count)
{
    static_assert(sizeof(int64_t) == 8 && sizeof(Text) == 8 && sizeof(HostArray) == 8);
    const size_t byteCount = sizeof(HostArray) + count * 8;
    auto* array = static_cast<HostArray*>(AllocateHostBlock(byteCount));
    std::memset(array, 0, byteCount);
    array->dimensionCount = 1;
    array->elementCount = static_cast<int32_t>(count);
    return array;
}

void ReleaseArrays(TorrentFileInfo& info)
{
    const HostHeap& heap = RegisteredHostHeap();
    if (info.fileLengths)
        heap.releaseArray(HostElementKind::Int64, info.fileLengths);
    if (info.filePaths)
        heap.releaseArray(HostElementKind::OwnedText, info.filePaths);
    info.fileLengths = nullptr;
    info.filePaths = nullptr;
}

// Each entry as host ":" port ";", the last one included.
ByteString JoinTrackers(const std::vector<TrackerAddress>& trackers)
{
    ByteString joined;
    for (const TrackerAddress& tracker : trackers) {
        char port[16];
        char* portEnd = std::to_chars(port, port + sizeof port, tracker.port).ptr;
        joined += tracker.host;
        joined += ':';
        joined.append(port, static_cast<size_t>(portEnd - port));
        joined += ';';
    }
    return joined;
}

// CopyToHostText for bytes that hold no zero byte.
Text CopyBytesToHostText(std::string_view bytes)
{
    if (bytes.empty())
        return nullptr;
    auto* text = static_cast<Text>(AllocateHostBlock(bytes.size() + 1));
    std::memcpy(text, bytes.data(), bytes.size());
    text[bytes.size()] = '\0';
    return text;
}

DateTime CreationDateOf(const CTorrent& torrent)
{
    const BrokenDownTime time = torrent.GetCreationDate();
    if (!time.HasTime())
        return kEmptyDateTime;
    const auto date =
        DateTimeFromFields(static_cast<uint16_t>(time.yearsSince1900 + 1900), static_cast<uint16_t>(time.month + 1),
                           static_cast<uint16_t>(time.dayOfMonth), static_cast<uint16_t>(time.hour),
                           static_cast<uint16_t>(time.minute), static_cast<uint16_t>(time.second));
    return date.value_or(kEmptyDateTime);
}

}  // namespace

// Built in a record of its own, which takes the place of `info` only once it is whole: when
// memory runs out on the way (std::bad_alloc), what it took is released and `info` is as it was.
void FillTorrentFileInfo(const CTorrent& torrent, TorrentFileInfo& info, std::string_view knownSha1Hex)
{
    TorrentFileInfo filled{nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, kEmptyDateTime};
    struct Release {
        TorrentFileInfo& record;
        bool keep = false;
        ~Release()
        {
            if (!keep)
                FreeTorrentFileInfo(record);
        }
    } release{filled};

    std::vector<TrackerAddress> trackers;
    if (torrent.GetTrackers(trackers))
        filled.announceList = CopyToHostText(JoinTrackers(trackers).c_str());
    filled.comment = CopyToHostText(torrent.GetComment().c_str());
    filled.createdBy = CopyToHostText(torrent.GetCreatedBy().c_str());
    filled.name = CopyToHostText(torrent.GetName().c_str());
    filled.pieceLength = torrent.GetPieceLength();
    filled.pieceCount = torrent.GetPieceCount();

    // The entries of GetFiles, copied into the arrays as they are read.
    const int32_t count = torrent.VisitFileEntries(
        &filled, [](void* context, int32_t position, int32_t entryCount, int64_t length, std::string_view path) {
            auto& record = *static_cast<TorrentFileInfo*>(context);
            if (position == 0) {
                record.fileLengths = NewHostArray(static_cast<size_t>(entryCount));
                record.filePaths = NewHostArray(static_cast<size_t>(entryCount));
            }
            Int64Elements(record.fileLengths)[position] = length;
            TextElements(record.filePaths)[position] = CopyBytesToHostText(path);
        });
    if (count < 0)  // a malformed entry: none at all, like GetFiles
        ReleaseArrays(filled);
    if (count <= 0) {
        filled.fileLengths = NewHostArray(0);
        filled.filePaths = NewHostArray(0);
    }
    // GetTotalLength, summing the entries just read instead of walking them again.
    filled.totalLength = TotalLengthOf(torrent.infoDict, [&filled, count] {
        int64_t total = 0;
        for (int32_t i = 0; i < count; ++i)
            total = AddLength(total, Int64Elements(filled.fileLengths)[i]);
        return total;
    });

    const ByteString infoHash = knownSha1Hex.empty() ? torrent.GetInfoHash(true) : ByteString(knownSha1Hex);
    if (infoHash.empty())
        throw std::bad_alloc();  // the hash of a loaded torrent is empty only without memory
    filled.infoHash = CopyToHostText(infoHash.c_str());
    filled.creationDate = CreationDateOf(torrent);

    FreeTorrentFileInfo(info);  // the empty state's arrays
    info = filled;
    release.keep = true;
}

Text CopyToHostText(const char* source)
{
    if (!source || source[0] == '\0')
        return nullptr;
    const size_t size = std::strlen(source) + 1;
    auto* text = static_cast<Text>(AllocateHostBlock(size));
    std::memcpy(text, source, size);
    return text;
}

void InitTorrentFileInfo(TorrentFileInfo& info)
{
    info.announceList = nullptr;
    info.comment = nullptr;
    info.createdBy = nullptr;
    info.name = nullptr;
    info.totalLength = 0;
    info.pieceLength = 0;
    info.pieceCount = 0;
    // Null first, so that a record whose arrays could not be had (std::bad_alloc, inside a
    // conversion) is still one that FreeTorrentFileInfo takes.
    info.fileLengths = nullptr;
    info.filePaths = nullptr;
    info.infoHash = nullptr;
    info.creationDate = kEmptyDateTime;
    info.fileLengths = NewHostArray(0);
    info.filePaths = NewHostArray(0);
}

TorrentFileInfo* GetTorrentFileInfo(const char* path)
{
    // The record itself is the host's, as the caller's own would be: it is had before the
    // conversion, by the host heap's own rule.
    auto* info = static_cast<TorrentFileInfo*>(AllocateHostBlock(sizeof(TorrentFileInfo)));
    InitTorrentFileInfo(*info);
    if (!path) {
        SetLastLoadOutcome({LoadFailure::CannotOpen, EINVAL});
        return info;
    }
    // Out of memory anywhere on the way, the host heap's texts and arrays included, is a failure
    // of this file only: the record stays empty (the fill takes its place only when whole), and
    // every value and buffer made so far goes with its owner.
    LoadOutcome outcome;
    try {
        const HostHeapConversion conversion;
        CTorrent torrent;
        const bool loaded = torrent.LoadFile(path);
        outcome = LastLoadOutcome();
        if (loaded)
            FillTorrentFileInfo(torrent, *info);
    } catch (const std::bad_alloc&) {
        outcome = {LoadFailure::OutOfMemory};
    }
    SetLastLoadOutcome(outcome);
    return info;
}

void FreeTorrentFileInfo(TorrentFileInfo& info)
{
    const HostHeap& heap = RegisteredHostHeap();
    // Each text is set to null once released, so that a second call releases nothing twice.
    for (Text* text : {&info.announceList, &info.comment, &info.createdBy, &info.name, &info.infoHash}) {
        if (*text)
            heap.release(*text);
        *text = nullptr;
    }
    ReleaseArrays(info);
}
