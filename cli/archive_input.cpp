#include "cli/archive_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "bencode/file_bytes.h"
#include "cli/archive_members.h"
#include "cli/diagnostic.h"
#include "walk/name_order.h"

namespace {

// Bytes asked of the archive at a time.
constexpr size_t kReadBlock = 256 * 1024;

// Reads the bytes of the member Next gave into `member`: all of them, or (tooLarge) none when it
// declares more than the bound, and no more than one byte past the bound when it only turns out
// larger. The archive may end up damaged instead.
void ReadMember(ArchiveReader& reader, const ArchiveMember& header, MemberToConvert& member)
{
    constexpr auto kBound = static_cast<size_t>(kMaxFileSize);
    if (header.size.has_value() && *header.size > kMaxFileSize) {
        member.tooLarge = true;
        return;
    }
    // Room for the declared size and the one byte that tells its end, so that a member that
    // keeps its word is read into one buffer.
    size_t capacity = header.size.has_value() ? static_cast<size_t>(*header.size) + 1 : kReadBlock;
    member.bytes.reset(new char[capacity]);
    const ByteSource source = reader.MemberBytes();
    for (;;) {
        if (member.size == capacity) {
            const size_t larger = std::min(capacity * 2, kBound + 1);
            std::unique_ptr<char[]> grown(new char[larger]);
            std::memcpy(grown.get(), member.bytes.get(), member.size);
            member.bytes = std::move(grown);
            capacity = larger;
        }
        const ssize_t count = source.read(source.context, member.bytes.get() + member.size, capacity - member.size);
        if (count <= 0)
            break;
        member.size += static_cast<size_t>(count);
        if (member.size > kBound) {
            member.tooLarge = true;
            member.bytes.reset();
            member.size = 0;
            break;
        }
    }
}

}  // namespace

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
            member.path = archivePath + "!/" + header.name;
            ReadMember(reader, header, member);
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
