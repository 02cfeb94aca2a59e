#pragma once
// What one metainfo file gives the two result lists. Qt-free and safe on any thread, so that a
// batch can convert on a worker and hand the result to the window's thread.

#include <cstdint>
#include <functional>
#include <string>

#include "app/workflow/workflow_environment.h"
#include "batch/batch.h"
#include "catalog/catalog.h"
#include "catalog/catalog_read.h"
#include "torrent/load/torrent_facts.h"

struct ConvertedFile {
    std::string path;          // file-system bytes, as used to open the file
    std::string name;          // the torrent's name as UTF-8 (NameAsUtf8); empty when none
    std::string link;          // column 2: btih, or btmh for a v2-only torrent; the bare prefix on failure
    std::string fullLink;      // what the two full-link copy commands copy
    std::string problem;       // one Chinese sentence for the tooltip: why the file did not load, or
                               // the no-info warning; empty for a file that loaded cleanly
    int64_t size = 0;          // bytes of content, as the command line gives them; 0 when unknown
    bool failed = false;       // counts as failed (CountsAsConverted): no link that names a torrent for certain
    bool outOfMemory = false;  // the load ran out of memory
    bool isPrivate = false;    // "private" is the integer 1 in the info dictionary
    // A member of an archive: the bytes of the archive's path at the start of `path`
    // ("ARCHIVE!/MEMBER"); 0 for a file.
    uint32_t archivePathSize = 0;
};

// Loads the file once and gives its row content. The torrent library's host heap must be
// registered first.
[[nodiscard]] ConvertedFile ConvertFile(const FileToConvert& file);
// The row content of facts loaded already, shown as `path`.
[[nodiscard]] ConvertedFile ConvertFacts(std::string path, const TorrentFacts& facts);

// ConvertFile through the window's cache: the stored facts when the file's entry still holds
// (`note` says so), else the file loaded, with its entry to store in `note` when it may be. The
// rows are those ConvertFile gives either way. Safe on any thread.
[[nodiscard]] ConvertedFile ConvertThroughCache(const FileToConvert& file, Catalog& cache, CatalogNote& note);

// Turns one file into its rows: ConvertFile, unless a test says else. Runs on the batch's threads.
using FileConverter = std::function<ConvertedFile(const FileToConvert& file)>;

// One row in each list, in the window's order: the path above; the path, the link and the name
// below, then the lower row's details. Runs on the window's thread.
void AppendRows(WorkflowEnvironment& environment, const ConvertedFile& converted);
