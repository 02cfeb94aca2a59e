#include "cli/report_format.h"

#include "report/report_lines.h"

namespace {

constexpr std::string_view kProgram = "btmagnet-cli";

}  // namespace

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

std::string ErrorLine(const FileReport& report)
{
    if (!report.HasLink())
        return std::string(kProgram) + ": " + report.path + ": " + DescribeFailure(report.outcome) + '\n';
    std::string lines;
    for (const LoadWarning warning : report.outcome.warnings)
        lines += std::string(kProgram) + ": " + report.path + ": warning: " + DescribeWarning(warning) + '\n';
    return lines;
}
