#include "app/workflow/archive_rows.h"

#include <limits>
#include <memory>
#include <new>

#include "archive/archive_file.h"
#include "archive/member_bytes.h"
#include "archive/member_path.h"
#include "torrent/links/magnet_link.h"
#include "walk/name_order.h"

namespace {

// The row that ends the rows of an archive read only up to a damage.
ConvertedFile DamageRow(std::string path, const std::string& reason)
{
    ConvertedFile converted;
    converted.path = std::move(path);
    converted.link = converted.fullLink = kBtihPrefix;
    converted.problem = "压缩包已损坏或不完整，其后的成员没有读取：" + reason + "。";
    converted.failed = true;
    return converted;
}

}  // namespace

std::optional<std::vector<ConvertedFile>> ConvertArchive(const FileToConvert& file)
{
    const std::string archivePath(file.path);
    const std::unique_ptr<ArchiveFile> archive = ArchiveFile::Open(file.folderFd, file.name);
    if (archive == nullptr || archivePath.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;  // converted as a file: its row tells why it did not load
    ArchiveReader& reader = archive->Reader();
    std::vector<ConvertedFile> rows;
    ArchiveMember header;
    while (reader.Next(header)) {
        if (!header.regularFile || !IsTorrentFileName(header.name))
            continue;
        const MemberBytes content = ReadWholeMember(reader, header);
        if (reader.Damaged())
            break;  // the member was cut off: the archive's row tells it
        ConvertedFile& row =
            rows.emplace_back(ConvertFacts(MemberPath(archivePath, header.name), FactsOfMember(content)));
        if (row.outOfMemory)
            throw std::bad_alloc();  // the batch tries the archive again alone
        row.archivePathSize = static_cast<uint32_t>(archivePath.size());
    }
    if (reader.Damaged())
        rows.push_back(DamageRow(archivePath, reader.Damage()));
    return rows;
}
