// GetTorrentFileInfo on fuzzed files: whatever the bytes, the record is well formed and every
// block of the host heap is released exactly once after FreeTorrentFileInfo and the block's
// release. The input goes through a memory file, so no disk is touched.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/memory_file.h"
#include "tests/support/counting_heap.h"
#include "torrent/record/torrent_file_info.h"

namespace {

void CheckText(Text text)
{
    Check(text == nullptr || text[0] != '\0');  // never an allocated empty text
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemoryFile& input = InputFile(data, size);
    const std::string& path = input.path;

    InstallCountingHeap();
    TorrentFileInfo* info = GetTorrentFileInfo(path.c_str());
    for (Text text : {info->announceList, info->comment, info->createdBy, info->name, info->infoHash})
        CheckText(text);
    Check(info->infoHash == nullptr || std::strlen(info->infoHash) == 40);
    Check(info->fileLengths->dimensionCount == 1 && info->filePaths->dimensionCount == 1);
    Check(info->fileLengths->elementCount == info->filePaths->elementCount);
    for (int32_t i = 0; i < info->fileLengths->elementCount; ++i) {
        Check(Int64Elements(info->fileLengths)[i] >= 0);
        CheckText(TextElements(info->filePaths)[i]);
    }
    FreeTorrentFileInfo(*info);
    RegisteredHostHeap().release(info);
    Check(CountingHeapBalanced());
    RemoveCountingHeap();
    return 0;
}
