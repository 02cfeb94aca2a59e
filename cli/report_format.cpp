#include "cli/report_format.h"

#include "cli/diagnostic.h"
#include "report/report_lines.h"

std::string OutputLine(const FileReport& report, OutputFormat format, bool fullLinks)
{
    switch (format) {
    case OutputFormat::Link:
        return report.Converted() ? (fullLinks ? report.fullLink : report.link) + '\n' : std::string();
    case OutputFormat::Tsv:
        return TsvLine(report, fullLinks);
    case OutputFormat::Json:
        return JsonLine(report);
    }
    return {};
}

std::string ErrorLine(const FileReport& report)
{
    if (report.Converted())
        return {};
    return DiagnosticLine(report.path, DescribeFailure(report.outcome));
}
