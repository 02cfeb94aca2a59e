#include "cli/archive_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "bencode/file_bytes.h"
#include "cli/diagnostic.h"
#include "report/report_lines.h"
#include "text/utf8.h"
#include "walk/name_order.h"

namespace {

// Adds "archive" and "member" as the last keys of a JSON line (it ends in "}\n"), each read as
// the "path" key reads a path.
void AddArchiveKeys(std::string& jsonLine, std::string_view archivePath, std::string_view member)
{
    std::string keys = ",\"archive\":";
    AppendJsonString(keys, PathAsUtf8(archivePath));
    keys += ",\"member\":";
    AppendJsonString(keys, PathAsUtf8(member));
    jsonLine.insert(jsonLine.size() - 2, keys);
}

// The report of the member whose bytes come next; a member that declares more than the bound
// fails without a byte of it read, and one that only turns out larger is read one byte past it.
FileReport ReportMember(ArchiveReader& reader, const ArchiveMember& member, std::string path,
                        const ReportOptions& options)
{
    if (member.size.has_value() && *member.size > kMaxFileSize)
        return FailedReport(std::move(path), LoadFailure::TooLarge);
    return ReportOf(std::move(path), LoadFactsFromSource(reader.MemberBytes()), options);
}

}  // namespace

ArchiveToRead::~ArchiveToRead()
{
    reader.reset();
    if (ownedFd >= 0)
        close(ownedFd);
}

bool NamedAsArchive(const FileToConvert& file)
{
    return file.standardInput || IsArchiveFileName(file.name);
}

bool MayBeArchive(const FileReport& asTorrent)
{
    const LoadFailure failure = asTorrent.outcome().failure;
    return failure == LoadFailure::NotDictionary || failure == LoadFailure::NotBencode ||
           failure == LoadFailure::TooLarge;
}

std::unique_ptr<ArchiveToRead> ArchiveOf(const FileToConvert& file)
{
    auto archive = std::make_unique<ArchiveToRead>();
    if (file.standardInput) {
        archive->reader = ArchiveReader::Open(STDIN_FILENO, archive->error);
        return archive;
    }
    // Only a regular file: opening a FIFO or a device could wait or have effects.
    struct stat status {};
    if (fstatat(file.folderFd, file.name, &status, 0) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    archive->ownedFd = openat(file.folderFd, file.name, O_RDONLY | O_CLOEXEC);
    if (archive->ownedFd < 0)
        return nullptr;
    archive->reader = ArchiveReader::Open(archive->ownedFd, archive->error);
    if (archive->reader == nullptr)
        return nullptr;
    return archive;
}

std::string ReadArchive(const std::string& archivePath, ArchiveToRead& archive, const CliOptions& options,
                        const std::function<void(const std::string& path, OutputLines&& lines)>& take)
{
    if (archive.reader == nullptr)
        return DiagnosticLine(archivePath, "not an archive: " + archive.error);
    ArchiveReader& reader = *archive.reader;
    ArchiveMember member;
    try {
        while (reader.Next(member)) {
            if (!member.regularFile || !IsTorrentFileName(member.name))
                continue;
            std::string path = archivePath + "!/" + member.name;
            FileReport report = ReportMember(reader, member, path, options.report);
            if (reader.Damaged())
                break;  // the member was cut off: the archive's line tells it
            OutputLines lines = LinesOf(std::move(report), options);
            if (options.format == OutputFormat::Json)
                AddArchiveKeys(lines.out, archivePath, member.name);
            take(path, std::move(lines));
        }
    } catch (const std::bad_alloc&) {
        return DiagnosticLine(archivePath, "out of memory: the rest of the archive is not read");
    }
    return reader.Damaged() ? DiagnosticLine(archivePath, "damaged archive: " + reader.Damage()) : std::string();
}
