#include "report/file_report.h"

#include <fcntl.h>

#include <new>

#include "bencode/atom.h"
#include "text/utf8.h"
#include "torrent/link_parts.h"
#include "torrent/magnet_link.h"
#include "torrent/torrent.h"
#include "torrent/torrent_file_info.h"
#include "torrent/torrent_links.h"

namespace {

// The record's "\dir\file" form as "dir/file".
std::string RelativePath(const char* recordPath)
{
    std::string path = TextAsUtf8(recordPath ? recordPath : "");
    if (!path.empty() && path.front() == '\\')
        path.erase(0, 1);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

void TakeRecord(const TorrentFileInfo& info, FileReport& report)
{
    report.name = TextAsUtf8(info.name ? info.name : "");
    report.infoHash = info.infoHash ? info.infoHash : "";
    report.totalLength = info.totalLength;
    report.pieceLength = info.pieceLength;
    report.pieceCount = info.pieceCount;
    const int32_t count = info.fileLengths->elementCount;
    report.files.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        report.files.push_back({RelativePath(TextElements(info.filePaths)[i]), Int64Elements(info.fileLengths)[i]});
}

}  // namespace

FileReport ReportFile(const std::string& path)
{
    return ReportFileAt(AT_FDCWD, path, path);
}

FileReport ReportFileAt(int dirFd, const std::string& name, const std::string& path)
{
    FileReport report;
    report.path = path;
    TorrentFileInfo info;
    InitTorrentFileInfo(info);
    try {
        // The torrent stays for its creation date in seconds, which the record holds only as
        // local time.
        CTorrent torrent;
        TorrentLinks links;
        report.outcome = LoadTorrentWithLinksAt(dirFd, name.c_str(), torrent, info, links);
        if (report.HasLink()) {
            TakeRecord(info, report);
            // A v2-only torrent has no v1 length in the record; its size is its file tree's.
            if (report.totalLength == 0)
                report.totalLength = ContentLengthOf(torrent, info.totalLength);
            report.link = std::move(links.link);
            report.fullLink = std::move(links.fullLink);
            report.creationTime = torrent.CreationSeconds(std::nullopt);
        }
    } catch (const std::bad_alloc&) {
        report = FileReport{};
        report.path = path;
        report.outcome = {LoadFailure::OutOfMemory};
    }
    FreeTorrentFileInfo(info);
    return report;
}
