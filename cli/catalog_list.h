#pragma once
// --list: what the catalog holds, printed as a run prints its files, in the order a search of
// their folders meets them, without walking or opening any file.

#include "batch/batch.h"
#include "catalog/catalog.h"
#include "cli/command_line.h"

// Hands each entry (those that hold --match's text, all without it) to `sink` as its file's
// lines. False on a catalog error.
bool ListCatalog(Catalog& catalog, const CliOptions& options, BatchSink& sink);

// Whether `text` holds `part`, ASCII letters in any case.
[[nodiscard]] bool ContainsIgnoringCase(std::string_view text, std::string_view part);
