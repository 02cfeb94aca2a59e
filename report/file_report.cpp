/*
 * Turns one file's loaded facts into a FileReport: ReportFile, ReportFileAt and ReportStream each
 * load facts, then hand them to ReportOf. ReportOf fills the name and links only when the load has
 * no failure, and turns an allocation failure into an out-of-memory report. FailureOf gives the
 * code and reason a file counts as failed by.
 */
#include "report/file_report.h"

#include <fcntl.h>

#include <new>
#include <utility>

const char* VersionName(TorrentVersion version)
{
    switch (version) {
    case TorrentVersion::V1:
        return "v1";
    case TorrentVersion::Hybrid:
        return "hybrid";
    case TorrentVersion::V2Only:
        return "v2";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

CountedFailure FailureOf(const LoadOutcome& outcome)
{
    if (outcome.failure != LoadFailure::None)
        return {FailureCode(outcome.failure), DescribeFailure(outcome)};
    // No load failure, yet not converted: the truncated warning is the reason.
    if (!CountsAsConverted(outcome))
        return {WarningCode(LoadWarning::Truncated), DescribeWarning(LoadWarning::Truncated, outcome)};
    return {};
}

FileReport FailedReport(std::string path, LoadFailure failure)
{
    FileReport report;
    report.path = std::move(path);
    report.facts.outcome = {failure};
    return report;
}

FileReport ReportOf(std::string path, TorrentFacts facts, const ReportOptions& options)
{
    FileReport report;
    try {
        report.facts = std::move(facts);
        report.codePage = options.codePage;
        if (report.HasLink()) {
            if (options.name)
                report.name = NameAsUtf8(report.facts, options.codePage);
            TorrentLinks links = LinksOf(report.facts, options.links, options.codePage);
            report.link = std::move(links.link);
            report.fullLink = std::move(links.fullLink);
        }
    } catch (const std::bad_alloc&) {
        // Starts over so no half-built name or link stays beside the failure.
        report = FileReport();
        report.facts.outcome = {LoadFailure::OutOfMemory};
    }
    // Set outside the try, so even the out-of-memory report names its file.
    report.path = std::move(path);
    return report;
}

FileReport ReportFile(const std::string& path, const ReportOptions& options)
{
    // With AT_FDCWD the name resolves from the working folder, so it also serves as the shown
    // path.
    return ReportFileAt(AT_FDCWD, path, path, options);
}

FileReport ReportFileAt(int dirFd, const std::string& name, const std::string& path, const ReportOptions& options)
{
    return ReportOf(path, LoadFactsAt(dirFd, name.c_str(), options.reading), options);
}

FileReport ReportStream(int fd, const std::string& path, const ReportOptions& options)
{
    return ReportOf(path, LoadFactsFromStream(fd, options.reading), options);
}
