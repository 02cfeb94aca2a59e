/*
 * Prints the catalog for --list. It reads every stored entry into memory and sorts the entries by
 * the walk's path order. It then decodes each entry's facts and, with --match, keeps only entries
 * whose path, name, link or hex info hash holds the text regardless of ASCII case. Each entry is
 * handed to the sink as if its file had just been converted.
 */
#include "cli/catalog_list.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cli/batch_output.h"
#include "cli/catalog_run.h"
#include "report/file_report.h"
#include "torrent/load/facts_bytes.h"
#include "walk/name_order.h"

namespace {

char FoldAscii(char c)
{
    // Only A to Z are folded; every other byte, including non-ASCII ones, must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Matches(const FileReport& report, std::string_view text)
{
    if (ContainsIgnoringCase(report.path, text) || ContainsIgnoringCase(report.name, text) ||
        ContainsIgnoringCase(report.link, text) || ContainsIgnoringCase(HexOf(report.facts.sha1), text))
        return true;
    // The SHA-256 hash is searched only when the torrent has one.
    return report.facts.sha256 && ContainsIgnoringCase(HexOf(*report.facts.sha256), text);
}

}  // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    // std::search gives text's start for an empty part, so an empty part is held by any non-empty
    // text but not by an empty one.
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return FoldAscii(a) == FoldAscii(b); }) != text.end();
}

bool ListCatalog(Catalog& catalog, const CliOptions& options, BatchSink& sink)
{
    std::vector<std::pair<std::string, std::string>> entries;  // path, facts
    if (!catalog.ForEach(
            [&entries](CatalogEntry&& entry) { entries.emplace_back(std::move(entry.path), std::move(entry.facts)); }))
        return false;
    // stable_sort keeps the catalog's own order among paths that WalkOrderLess ranks equal.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return WalkOrderLess(a.first, b.first); });
    for (auto& [path, bytes] : entries) {
        std::optional<TorrentFacts> facts = FactsFromBytes(bytes, ReadingFor(options));
        if (!facts)
            continue;  // facts of a later format: a run over the file stores them anew
        FileReport report = ReportOf(path, std::move(*facts), options.report);
        if (options.match && !Matches(report, *options.match))
            continue;
        sink.FileDone(std::move(path), std::make_unique<OutputLines>(LinesOf(std::move(report), options)));
    }
    return true;
}
