#pragma once
// A run with --catalog: each file's identity is looked up before it is opened; a file whose
// entry still holds is printed from the catalog, any other is converted as without the catalog
// and stored (catalog/catalog_read.h, catalog/catalog_sink.h). The output is the same either
// way: only the work differs.

#include <memory>

#include "batch/batch.h"
#include "catalog/catalog.h"
#include "cli/command_line.h"
#include "torrent/load/facts_bytes.h"

// What of the stored facts the output needs: the content's files for JSON only.
[[nodiscard]] FactsReading ReadingFor(const CliOptions& options);

// ConvertToLines through the catalog: the stored facts when the file's identity is the one they
// were stored with (and can be trusted), else the file converted, with the entry to store when
// its identity did not move while it was read. Standard input, FIFOs and files of another shard
// go past the catalog. Safe on any thread.
[[nodiscard]] std::unique_ptr<FileResult> ConvertThroughCatalog(const FileToConvert& file, const CliOptions& options,
                                                                Catalog& catalog);
