#include "app/workflow/converted_file.h"

#include <new>

#include "app/workflow/load_problem.h"
#include "torrent/links/magnet_link.h"
#include "torrent/load/facts_bytes.h"
#include "torrent/load/torrent_facts.h"
#include "torrent/outcome/load_failure.h"

ConvertedFile ConvertFile(const FileToConvert& file)
{
    // The rows show no content files; a cache keeps them (ConvertThroughCache).
    return ConvertFacts(std::string(file.path), LoadFactsAt(file.folderFd, file.name, FactsReading::WithoutFiles));
}

ConvertedFile ConvertFacts(std::string path, const TorrentFacts& facts)
{
    ConvertedFile converted;
    converted.path = std::move(path);
    LoadOutcome outcome = facts.outcome;
    try {
        if (outcome.Loaded()) {
            // UTF-8 by the torrent's own code page (and a magnet stub's display name).
            converted.name = NameAsUtf8(facts);
            TorrentLinks links = LinksOf(facts);
            converted.link = std::move(links.link);
            converted.fullLink = std::move(links.fullLink);
            converted.size = facts.contentLength;
            converted.isPrivate = facts.isPrivate;
        }
    } catch (const std::bad_alloc&) {
        // A batch on a worker thread goes on with the next file.
        converted.name.clear();
        converted.size = 0;
        converted.isPrivate = false;
        outcome = {LoadFailure::OutOfMemory};
    }
    converted.outOfMemory = outcome.failure == LoadFailure::OutOfMemory;
    if (!outcome.Loaded())
        converted.link = converted.fullLink = kBtihPrefix;
    converted.failed = !CountsAsConverted(outcome);  // the rule of both programs' counts
    converted.problem = LoadProblem(outcome);
    return converted;
}

ConvertedFile ConvertThroughCache(const FileToConvert& file, Catalog& cache, CatalogNote& note)
{
    const CatalogRead read(file);
    if (const std::optional<std::string> stored = read.StoredFacts(cache)) {
        // The rows show no content files: they are left in the stored bytes.
        if (const std::optional<TorrentFacts> facts = FactsFromBytes(*stored, FactsReading::WithoutFiles)) {
            note.fromCatalog = true;
            return ConvertFacts(std::string(file.path), *facts);
        }
    }
    const TorrentFacts facts = LoadFactsAt(file.folderFd, file.name);
    note.toStore = read.EntryFor(facts);
    return ConvertFacts(std::string(file.path), facts);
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
        environment.SetRowDetails(linkRow, {converted.fullLink, converted.problem, converted.size, converted.failed,
                                            converted.isPrivate, converted.archivePathSize});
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
