#include "app/workflow/converted_file.h"

#include <new>

#include "app/workflow/load_problem.h"
#include "torrent/content_files.h"
#include "torrent/host_heap.h"
#include "torrent/load_failure.h"
#include "torrent/torrent.h"
#include "torrent/torrent_file_info.h"
#include "torrent/torrent_links.h"
#include "torrent/torrent_review.h"

ConvertedFile ConvertFile(const FileToConvert& file)
{
    ConvertedFile converted;
    converted.path = file.path;
    TorrentFileInfo record{};
    LoadOutcome outcome;
    // One conversion, the record's empty arrays included: the host heap's failure fails this
    // file, not the process.
    const HostHeapConversion conversion;
    try {
        InitTorrentFileInfo(record);
        CTorrent torrent;
        TorrentLinks links;
        outcome = LoadTorrentWithLinksAt(file.folderFd, file.name, torrent, record, links);
        if (outcome.Loaded()) {
            // UTF-8 by the torrent's own code page (and a magnet stub's display name).
            converted.name = NameAsUtf8(torrent);
            converted.link = std::move(links.link);
            converted.fullLink = std::move(links.fullLink);
            converted.size = ContentLengthOf(torrent);
            converted.isPrivate = IsPrivate(torrent);
        }
    } catch (const std::bad_alloc&) {
        // A batch on a worker thread goes on with the next file.
        converted.name.clear();
        converted.size = 0;
        converted.isPrivate = false;
        outcome = {LoadFailure::OutOfMemory};
    }
    FreeTorrentFileInfo(record);
    converted.outOfMemory = outcome.failure == LoadFailure::OutOfMemory;
    if (!outcome.Loaded())
        converted.link = converted.fullLink = kBtihPrefix;
    converted.failed = outcome.failure != LoadFailure::None;
    converted.problem = LoadProblem(outcome);
    return converted;
}

void AppendRows(WorkflowEnvironment& environment, const ConvertedFile& converted)
{
    int fileRow = -1;
    int linkRow = -1;
    try {
        fileRow = environment.AppendRow(ResultList::Files);
        environment.SetCell(ResultList::Files, fileRow, 0, converted.path, TextOrigin::Path);
        linkRow = environment.AppendRow(ResultList::Links);
        environment.SetCell(ResultList::Links, linkRow, 0, converted.path, TextOrigin::Path);
        environment.SetCell(ResultList::Links, linkRow, 2, converted.link, TextOrigin::Text);
        environment.SetCell(ResultList::Links, linkRow, 1, converted.name, TextOrigin::Text);
        environment.SetRowDetails(
            linkRow, {converted.fullLink, converted.problem, converted.size, converted.failed, converted.isPrivate});
    } catch (const std::bad_alloc&) {
        // The rows could not be made whole: they become those of a file that ran out of memory,
        // the pair completed with what it needs least, so that the two lists stay row for row.
        try {
            if (fileRow < 0) {
                fileRow = environment.AppendRow(ResultList::Files);
                environment.SetCell(ResultList::Files, fileRow, 0, converted.path, TextOrigin::Path);
            }
            if (linkRow < 0) {
                linkRow = environment.AppendRow(ResultList::Links);
                environment.SetCell(ResultList::Links, linkRow, 0, converted.path, TextOrigin::Path);
            }
            environment.SetCell(ResultList::Links, linkRow, 2, kBtihPrefix, TextOrigin::Text);
            environment.SetCell(ResultList::Links, linkRow, 1, {}, TextOrigin::Text);
            environment.SetRowDetails(linkRow, {kBtihPrefix, LoadProblem({LoadFailure::OutOfMemory}), 0, true});
        } catch (const std::bad_alloc&) {
            // Nothing more can be shown of this file; the batch goes on.
        }
    }
}
