/*
 * Turns one finished FileReport into its output and error lines, consuming the report and moving
 * its link out only when it converted.
 */
#include "cli/file_lines.h"

#include <utility>

#include "cli/report_format.h"

OutputLines LinesOf(FileReport&& report, const CliOptions& options)
{
    OutputLines lines;
    lines.out = OutputLine(report, options.format, options.fullLinks);
    lines.converted = report.Converted();
    // With --quiet, err stays empty, but out and the link are still made.
    if (!options.quiet)
        lines.err =
            ErrorLine(report, OutputShowsTrackers(options.format, options.fullLinks, options.report.links.trackers));
    if (lines.converted)
        lines.link = std::move(report.link);
    return lines;
}
