/*
 * Turns one file's report into the text the command line writes. OutputLine picks the
 * standard-output line by format, AddDuplicateOf edits a finished JSON line, and ErrorLine builds
 * the standard-error lines from the report's outcome.
 */
#include "cli/report_format.h"

#include "cli/diagnostic.h"
#include "report/report_lines.h"
#include "text/code_page.h"

std::string OutputLine(const FileReport& report, OutputFormat format, bool fullLinks)
{
    switch (format) {
    case OutputFormat::Link:
        return report.HasLink() ? (fullLinks ? report.fullLink : report.link) + '\n' : std::string();
    case OutputFormat::Tsv:
        return TsvLine(report, fullLinks);
    case OutputFormat::Json:
        return JsonLine(report);
    }
    return {};
}

void AddDuplicateOf(std::string& jsonLine, std::string_view firstPath)
{
    // The line ends in "}\n": the key goes before the brace.
    jsonLine.insert(jsonLine.size() - 2, ",\"duplicateOf\":" + JsonString(PathAsUtf8(firstPath)));
}

std::string ErrorLine(const FileReport& report)
{
    // A report without a link gets one line naming its failure, and its warnings are not written.
    if (!report.HasLink())
        return DiagnosticLine(report.path, DescribeFailure(report.outcome()));
    std::string lines;
    for (const LoadWarning warning : report.outcome().warnings)
        lines += DiagnosticLine(report.path, std::string("warning: ") + DescribeWarning(warning, report.outcome()));
    return lines;
}
