#include "cli/archive_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "archive/member_bytes.h"
#include "archive/member_path.h"
#include "cli/archive_members.h"
#include "cli/diagnostic.h"
#include "walk/name_order.h"

ArchiveToRead::~ArchiveToRead()
{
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
    if (file.standardInput)
        return archive;  // read once, when its turn comes
    // Only a regular file: opening a FIFO or a device could wait or have effects.
    struct stat status {};
    if (fstatat(file.folderFd, file.name, &status, 0) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    archive->ownedFd = openat(file.folderFd, file.name, O_RDONLY | O_CLOEXEC);
    if (archive->ownedFd < 0)
        return nullptr;
    // Told now, on the converting thread, then let go until its turn: ReadArchive reads it again
    // from its start.
    std::string error;
    if (ArchiveReader::Open(archive->ownedFd, error) == nullptr)
        return nullptr;
    return archive;
}

std::string ReadArchive(const std::string& archivePath, ArchiveToRead& archive, const CliOptions& options,
                        const TakeMemberLines& take)
{
    const bool standardInput = archive.ownedFd < 0;
    std::string error;
    std::unique_ptr<ArchiveReader> opened;
    if (standardInput || lseek(archive.ownedFd, 0, SEEK_SET) == 0)
        opened = ArchiveReader::Open(standardInput ? STDIN_FILENO : archive.ownedFd, error);
    else
        error = std::strerror(errno);
    if (opened == nullptr)
        return DiagnosticLine(archivePath, "not an archive: " + error);
    ArchiveReader& reader = *opened;
    bool converted = true;
    try {
        // One job: the members are converted on this thread as they are read.
        MemberConverter converter(options.jobs > 1 ? options.jobs : 0, archivePath, options, take);
        ArchiveMember header;
        while (converted && reader.Next(header)) {
            if (!header.regularFile || !IsTorrentFileName(header.name))
                continue;
            MemberToConvert member;
            member.member = header.name;
            member.path = MemberPath(archivePath, header.name);
            member.content = ReadWholeMember(reader, header, converter.TakeSpare(header.size));
            if (reader.Damaged())
                break;  // the member was cut off: the archive's line tells it
            converted = converter.Add(std::move(member));
        }
        converted = converter.Finish() && converted;
    } catch (const std::bad_alloc&) {
        converted = false;
    }
    if (!converted)
        return DiagnosticLine(archivePath, "out of memory: the rest of the archive is not read");
    return reader.Damaged() ? DiagnosticLine(archivePath, "damaged archive: " + reader.Damage()) : std::string();
}
