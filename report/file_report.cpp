#include "report/file_report.h"

#include <fcntl.h>

#include <new>

#include "torrent/content_files.h"
#include "torrent/digests.h"
#include "torrent/host_heap.h"
#include "torrent/magnet_stub.h"
#include "torrent/torrent.h"
#include "torrent/torrent_file_info.h"
#include "torrent/torrent_links.h"
#include "torrent/torrent_review.h"
#include "torrent/total_length.h"

namespace {

const char* VersionText(TorrentVersion version)
{
    switch (version) {
    case TorrentVersion::V1:
        return "v1";
    case TorrentVersion::Hybrid:
        return "hybrid";
    case TorrentVersion::V2Only:
        return "v2";
    }
    return "";
}

// What the torrent says beyond the record and the links.
void TakeTorrent(const CTorrent& torrent, const TorrentFileInfo& info, const InfoHashes& linkHashes,
                 const ReportOptions& options, FileReport& report)
{
    TextDecoder decoder(DeclaredCodePageOf(torrent), options.codePage);
    report.name = NameAsUtf8(torrent, options.codePage);
    report.pieceLength = info.pieceLength;
    report.creationTime = torrent.CreationSeconds(std::nullopt);
    if (MagnetStubOf(torrent)) {
        report.version = VersionText(TorrentVersion::V1);
        report.infoHash = report.link.substr(kBtihPrefix.size());
        return;
    }
    const TorrentVersion version = VersionOf(torrent);
    report.version = VersionText(version);
    report.infoHash = info.infoHash ? info.infoHash : "";
    // The links' own SHA-256 unless they were made from the info bytes as they stand.
    if (version != TorrentVersion::V1)
        report.infoHashV2 =
            options.links.storedHash ? InfoHashesOf(torrent, report.infoHash).sha256Hex : linkHashes.sha256Hex;
    if (version != TorrentVersion::V2Only) {
        // The same bytes as the info hash's when they were canonical: no second digest then.
        const std::string_view stored = torrent.StoredInfoBytes();
        if (!stored.empty())
            report.storedInfoHash =
                report.outcome.warnings.Has(LoadWarning::NotCanonical) ? Sha1Hex(stored) : report.infoHash;
    }
    report.pieceCount = PieceCountOf(torrent);
    report.isPrivate = IsPrivate(torrent);
    // The content length is their sum, as ContentLengthOf counts it: no second walk of the list.
    for (const ContentFile& file : ContentFilesOf(torrent)) {
        report.totalLength = AddLength(report.totalLength, file.length);
        ReportedFile& reported = report.files.emplace_back();
        reported.length = file.length;
        for (const std::string_view part : file.path)
            reported.path.push_back(decoder.ToUtf8(part));
    }
}

// The report of one load made by `load(torrent, info, links)`.
template <typename Load>
FileReport Report(const std::string& path, const ReportOptions& options, const Load& load)
{
    FileReport report;
    report.path = path;
    TorrentFileInfo info{};
    // One conversion, the record's empty arrays included: when memory runs out anywhere (the
    // host heap too), this file fails with out-of-memory and everything it took is released.
    const HostHeapConversion conversion;
    try {
        InitTorrentFileInfo(info);
        CTorrent torrent;
        TorrentLinks links;
        report.outcome = load(torrent, info, links);
        if (report.HasLink()) {
            report.link = std::move(links.link);
            report.fullLink = std::move(links.fullLink);
            TakeTorrent(torrent, info, links.hashes, options, report);
        }
    } catch (const std::bad_alloc&) {
        report = FileReport{};
        report.path = path;
        report.outcome = {LoadFailure::OutOfMemory};
    }
    FreeTorrentFileInfo(info);
    return report;
}

}  // namespace

FileReport ReportFile(const std::string& path, const ReportOptions& options)
{
    return ReportFileAt(AT_FDCWD, path, path, options);
}

FileReport ReportFileAt(int dirFd, const std::string& name, const std::string& path, const ReportOptions& options)
{
    return Report(path, options, [&](CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links) {
        return LoadTorrentWithLinksAt(dirFd, name.c_str(), torrent, info, links, options.links, options.codePage);
    });
}

FileReport ReportStream(int fd, const std::string& path, const ReportOptions& options)
{
    return Report(path, options, [&](CTorrent& torrent, TorrentFileInfo& info, TorrentLinks& links) {
        return LoadTorrentWithLinksFromStream(fd, torrent, info, links, options.links, options.codePage);
    });
}
