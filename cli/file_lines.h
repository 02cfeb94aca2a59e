#pragma once
// What one file gives the program's output, made on the thread that converts it.

#include <optional>
#include <string>

#include "batch/batch.h"
#include "catalog/catalog_read.h"
#include "cli/command_line.h"
#include "report/file_report.h"

// What one file gives the program's output; what it tells the catalog (CatalogNote) with --catalog.
struct OutputLines final : CatalogNote {
    std::string out;   // for standard output
    std::string err;   // for standard error
    std::string link;  // when it converted
    bool converted = true;
};

// The lines of a file's report, as the options want them.
[[nodiscard]] OutputLines LinesOf(FileReport&& report, const CliOptions& options);
