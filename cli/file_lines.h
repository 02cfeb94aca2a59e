#pragma once
// What one file gives the program's output, made on the thread that converts it.

#include <optional>
#include <string>

#include "batch/batch.h"
#include "catalog/catalog.h"
#include "cli/command_line.h"
#include "report/file_report.h"

// What one file gives the program's output.
struct OutputLines final : FileResult {
    std::string out;   // for standard output
    std::string err;   // for standard error
    std::string link;  // when it converted
    bool converted = true;
    bool inShard = true;  // false: another process's share (--shard), which this run leaves out
    // With --catalog: the file's entry, read from the file just now and still as it was, to store.
    std::optional<CatalogEntry> toStore;
    bool fromCatalog = false;  // made from the catalog's entry, without opening the file
};

// The lines of a file's report, as the options want them.
[[nodiscard]] OutputLines LinesOf(FileReport&& report, const CliOptions& options);
