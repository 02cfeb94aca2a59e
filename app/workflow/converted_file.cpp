#include "app/workflow/converted_file.h"

#include "app/workflow/conversion_workflow.h"
#include "torrent/host_heap.h"
#include "torrent/torrent_file_info.h"

ConvertedFile ConvertFile(const std::string& path)
{
    ConvertedFile converted;
    converted.path = path;
    TorrentFileInfo* record = GetTorrentFileInfo(path.c_str());
    if (record->name != nullptr)
        converted.name = record->name;
    converted.link = MagnetLink(record->infoHash);
    converted.fullLink = converted.link;
    FreeTorrentFileInfo(*record);
    RegisteredHostHeap().release(record);
    return converted;
}

void AppendRows(WorkflowEnvironment& environment, const ConvertedFile& converted)
{
    const int fileRow = environment.AppendRow(ResultList::Files);
    environment.SetCell(ResultList::Files, fileRow, 0, converted.path, TextOrigin::Path);
    const int linkRow = environment.AppendRow(ResultList::Links);
    environment.SetCell(ResultList::Links, linkRow, 0, converted.path, TextOrigin::Path);
    environment.SetCell(ResultList::Links, linkRow, 2, converted.link, TextOrigin::Text);
    environment.SetCell(ResultList::Links, linkRow, 1, converted.name, TextOrigin::Text);
    environment.SetRowDetails(linkRow, converted.fullLink, converted.problem);
}
