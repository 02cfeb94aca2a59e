/*
 * Writes JSON lines for the rows that are members of one archive by opening the archive once and
 * walking its entries in order, matching each entry against the next expected member name.
 * AppendFoundMembers returns how many names it matched, and AppendMemberJsonLines treats that
 * count as the index of the first missing name. Every name from that index on gets a cannot-open
 * line.
 */
#include "app/export/member_lines.h"

#include <fcntl.h>

#include <memory>

#include "archive/archive_file.h"
#include "archive/member_bytes.h"
#include "archive/member_path.h"
#include "report/file_report.h"
#include "report/report_lines.h"
#include "walk/name_order.h"

namespace {

void AppendLine(const FileReport& report, const std::string& archivePath, std::string_view member, std::string& out)
{
    std::string line = JsonLine(report);
    AddArchiveKeys(line, archivePath, member);
    out += line;
}

// Appends the line of each member the archive still holds, in order, and gives how many.
size_t AppendFoundMembers(const std::string& archivePath, const std::vector<std::string_view>& members,
                          std::string& out)
{
    const std::unique_ptr<ArchiveFile> archive = ArchiveFile::Open(AT_FDCWD, archivePath.c_str());
    if (archive == nullptr)
        return 0;
    ArchiveReader& reader = archive->Reader();
    size_t found = 0;
    ArchiveMember header;
    // The walk compares each entry only with members[found]. If a name is not in the archive,
    // every later name is skipped too: for {a, b, c} with b gone, a matches, found stays 1 while c
    // passes by, and 1 is returned.
    while (found < members.size() && reader.Next(header)) {
        if (!header.regularFile || !IsTorrentFileName(header.name) || header.name != members[found])
            continue;
        const MemberBytes content = ReadWholeMember(reader, header);
        // After damage no further entry can be trusted, so this member and all later ones are left
        // to the caller as missing.
        if (reader.Damaged())
            break;
        const std::string path = MemberPath(archivePath, header.name);
        AppendLine(content.tooLarge ? FailedReport(path, LoadFailure::TooLarge)
                                    : ReportOf(path, FactsOfMember(content)),
                   archivePath, header.name, out);
        ++found;
    }
    return found;
}

}  // namespace

void AppendMemberJsonLines(const std::string& archivePath, const std::vector<std::string_view>& members,
                           std::string& out)
{
    // Starts at the count found, so only the unmatched tail of `members` is reported, in order.
    for (size_t missing = AppendFoundMembers(archivePath, members, out); missing < members.size(); ++missing) {
        const FileReport gone = FailedReport(MemberPath(archivePath, members[missing]), LoadFailure::CannotOpen);
        AppendLine(gone, archivePath, members[missing], out);
    }
}
