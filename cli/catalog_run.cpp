/*
 * Serves a file from the catalog when it can. Files of another shard, and files CatalogRead does
 * not apply to, go straight to ConvertToLines. A stored entry that decodes becomes lines marked
 * fromCatalog. Otherwise the file is loaded, and its lines carry the entry to store in toStore.
 */
#include "cli/catalog_run.h"

#include <new>

#include "catalog/catalog_read.h"
#include "cli/batch_output.h"
#include "cli/file_input.h"

FactsReading ReadingFor(const CliOptions& options)
{
    // Only JSON prints the content's files, so the other formats decode stored facts without them.
    return options.format == OutputFormat::Json ? FactsReading::Whole : FactsReading::WithoutFiles;
}

std::unique_ptr<FileResult> ConvertThroughCatalog(const FileToConvert& file, const CliOptions& options,
                                                  Catalog& catalog)
{
    if (!options.shard.Holds(file.path))
        return ConvertToLines(file, options);
    const CatalogRead read(file);
    if (!read.Applies())
        return ConvertToLines(file, options);  // standard input or no regular file: says why, or reads it
    if (const std::optional<std::string> stored = read.StoredFacts(catalog)) {
        // Stored bytes that do not decode fall through to loading the file, so a fresh entry goes
        // into toStore.
        if (std::optional<TorrentFacts> facts = FactsFromBytes(*stored, ReadingFor(options))) {
            auto lines = std::make_unique<OutputLines>(
                LinesOf(ReportOf(std::string(file.path), std::move(*facts), options.report), options));
            lines->fromCatalog = true;
            return lines;
        }
    }
    FileReport report = ReportInput(file, options.report);
    if (report.outcome().failure == LoadFailure::OutOfMemory)
        throw std::bad_alloc();
    // The entry is taken before the report is moved into its lines; when EntryFor gives none,
    // toStore stays empty.
    std::optional<CatalogEntry> entry = read.EntryFor(report.facts);
    auto lines = std::make_unique<OutputLines>(LinesOf(std::move(report), options));
    lines->toStore = std::move(entry);
    return lines;
}
