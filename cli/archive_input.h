#pragma once
// btmagnet-cli --archives: a file that is an archive is read as a folder of its "*.torrent"
// members. Whether a file is an archive is told on the converting thread (ArchiveToRead); its
// members are then converted one after the other on the thread that writes the output, in the
// archive's order, each line written as soon as it is made: an archive of a million members
// costs the memory of one.

#include <memory>
#include <string>

#include "archive/archive_reader.h"
#include "batch/batch.h"
#include "cli/archive_members.h"
#include "cli/command_line.h"
#include "cli/file_lines.h"
#include "report/file_report.h"

// A file that reads as an archive, open, waiting for its turn in the output; or standard input.
// Only the descriptor is held while it waits: a decompressor's state (an xz dictionary can
// take 64 MiB) is made when its members are read, for one archive at a time.
struct ArchiveToRead final : FileResult {
    ArchiveToRead() = default;
    ~ArchiveToRead() override;
    ArchiveToRead(const ArchiveToRead&) = delete;
    ArchiveToRead& operator=(const ArchiveToRead&) = delete;

    int ownedFd = -1;  // -1 for standard input
};

// The archive of `file` when it reads as one, ready for ReadArchive; null when it is no archive
// and converts as a torrent. Standard input is always taken as an archive. A name that says
// archive is tried as one first; any other file only when `asTorrent` (what it gave as a
// torrent) says it may be one: its first bytes are no dictionary, or it is too large.
[[nodiscard]] std::unique_ptr<ArchiveToRead> ArchiveOf(const FileToConvert& file);
[[nodiscard]] bool NamedAsArchive(const FileToConvert& file);
[[nodiscard]] bool MayBeArchive(const FileReport& asTorrent);

// The lines of each "*.torrent" member, in the archive's order, handed to `take` with the
// member's path ("ARCHIVE!/MEMBER"); in JSON each line also has the keys "archive" and
// "member". With more than one job the members are converted on that many threads while this
// one reads on (MemberConverter). Returns the line for standard error when the archive stops before its end (damaged,
// cut short, or no archive), empty when it was read to its end.
[[nodiscard]] std::string ReadArchive(const std::string& archivePath, ArchiveToRead& archive, const CliOptions& options,
                                      const std::function<void(const std::string& path, OutputLines&& lines)>& take);
