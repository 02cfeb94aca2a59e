#pragma once
// The lines the command line writes for one file, in each output format.

#include <string>
#include <string_view>

#include "report/file_report.h"

enum class OutputFormat {
    Link,  // one link per line
    Tsv,   // path, name, link, failure reason; tab-separated, escaped
    Json,  // one JSON object per line
};

// The standard-output line of one file, LF included; empty for a file that did not convert in
// the Link format. `fullLinks` puts the full link where the Link and TSV formats put the link.
[[nodiscard]] std::string OutputLine(const FileReport& report, OutputFormat format, bool fullLinks);

// Adds "duplicateOf" (the first file with the same link, its path as the "path" key gives it)
// as the last key of a JSON line of OutputLine.
void AddDuplicateOf(std::string& jsonLine, std::string_view firstPath);

// Whether the standard-output lines show the torrent's own trackers: full links in the Link
// and TSV formats, and JSON (its "fullLink"), unless --no-trackers took them out.
[[nodiscard]] bool OutputShowsTrackers(OutputFormat format, bool fullLinks, bool torrentTrackers);

// "btmagnet-cli: PATH: reason\n" (DiagnosticLine) for a file without a link; for one with a
// link, "btmagnet-cli: PATH: warning: sentence\n" for each of its warnings (none: empty). The
// warning of a tracker's personal key only when `trackersShown`: where no tracker is printed
// there is nothing to keep from others, and the line would drown real errors.
[[nodiscard]] std::string ErrorLine(const FileReport& report, bool trackersShown);
