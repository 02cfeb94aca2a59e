#include "app/workflow/converted_file.h"

#include <new>

#include "app/workflow/load_problem.h"
#include "torrent/host_heap.h"
#include "torrent/load_failure.h"
#include "torrent/torrent_links.h"

ConvertedFile ConvertFile(const FileToConvert& file)
{
    ConvertedFile converted;
    converted.path = file.path;
    LoadOutcome outcome;
    try {
        TorrentLinks links;
        TorrentFileInfo* record = GetTorrentFileInfoWithLinksAt(file.folderFd, file.name, links);
        outcome = LastLoadOutcome();
        if (record->name != nullptr)
            converted.name = record->name;
        converted.link = std::move(links.link);
        converted.fullLink = std::move(links.fullLink);
        FreeTorrentFileInfo(*record);
        RegisteredHostHeap().release(record);
    } catch (const std::bad_alloc&) {
        // A batch on a worker thread goes on with the next file.
        converted.name.clear();
        outcome = {LoadFailure::OutOfMemory};
    }
    converted.outOfMemory = outcome.failure == LoadFailure::OutOfMemory;
    if (!outcome.Loaded())
        converted.link = converted.fullLink = kBtihPrefix;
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
        environment.SetRowDetails(linkRow, converted.fullLink, converted.problem);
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
            environment.SetRowDetails(linkRow, kBtihPrefix, LoadProblem({LoadFailure::OutOfMemory}));
        } catch (const std::bad_alloc&) {
            // Nothing more can be shown of this file; the batch goes on.
        }
    }
}
