#include "archive/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>

namespace {

// Bytes asked of the descriptor at a time.
constexpr size_t kBlockSize = 64 * 1024;

// The formats read here: every archive format of many files that libarchive knows. Neither "raw"
// nor "empty" (any bytes would pass as an archive of one member) nor mtree (a text format whose
// bidder would take plain text files).
void SupportFormats(struct archive* reader)
{
    archive_read_support_format_tar(reader);  // ustar, pax, GNU tar with its long names
    archive_read_support_format_zip(reader);
    archive_read_support_format_7zip(reader);
    archive_read_support_format_cpio(reader);
    archive_read_support_format_rar(reader);
    archive_read_support_format_rar5(reader);
    archive_read_support_format_iso9660(reader);
    archive_read_support_format_xar(reader);
    archive_read_support_format_cab(reader);
    archive_read_support_format_lha(reader);
}

// The compressions libarchive reads itself, with the libraries Debian builds it with; none that
// would start another program.
void SupportFilters(struct archive* reader)
{
    archive_read_support_filter_gzip(reader);
    archive_read_support_filter_bzip2(reader);
    archive_read_support_filter_xz(reader);
    archive_read_support_filter_lzma(reader);
    archive_read_support_filter_lzip(reader);
    archive_read_support_filter_zstd(reader);
    archive_read_support_filter_lz4(reader);
    archive_read_support_filter_compress(reader);
}

std::string ErrorOf(struct archive* reader)
{
    const char* text = archive_error_string(reader);
    return text != nullptr && *text != '\0' ? text : "unknown error";
}

// The member's name as its bytes stand; UTF-8 when libarchive only has it so (a pax or zip name
// that the C locale cannot spell).
std::string NameOf(struct archive_entry* entry)
{
    if (const char* name = archive_entry_pathname(entry))
        return name;
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    return {};
}

}  // namespace

std::unique_ptr<ArchiveReader> ArchiveReader::Open(int fd, std::string& error)
{
    struct archive* reader = archive_read_new();
    if (reader == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    SupportFormats(reader);
    SupportFilters(reader);
    if (archive_read_open_fd(reader, fd, kBlockSize) == ARCHIVE_OK)
        return std::unique_ptr<ArchiveReader>(new ArchiveReader(reader));
    // Bytes of no format libarchive knows fail with EILSEQ (its "unrecognized archive format");
    // anything else failed inside a compression or format it told, such as a gzip cut short:
    // a damaged archive, not some other kind of file.
    const bool told = archive_errno(reader) != EILSEQ;
    error = ErrorOf(reader);
    if (!told) {
        archive_read_free(reader);
        return nullptr;
    }
    std::unique_ptr<ArchiveReader> damaged(new ArchiveReader(reader));
    damaged->damage_ = error;
    return damaged;
}

ArchiveReader::~ArchiveReader()
{
    archive_read_free(reader_);
}

bool ArchiveReader::Next(ArchiveMember& member)
{
    if (Damaged())
        return false;
    struct archive_entry* entry = nullptr;
    int status = ARCHIVE_RETRY;
    while (status == ARCHIVE_RETRY)
        status = archive_read_next_header(reader_, &entry);
    if (status == ARCHIVE_EOF)
        return false;
    if (status < ARCHIVE_WARN) {  // a warning (a name in another character set) still gives the member
        MarkDamaged();
        return false;
    }
    member.name = NameOf(entry);
    member.regularFile = archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
    member.size.reset();
    if (archive_entry_size_is_set(entry) != 0)
        member.size = archive_entry_size(entry);
    return true;
}

ByteSource ArchiveReader::MemberBytes()
{
    return {ReadMember, this};
}

ssize_t ArchiveReader::ReadMember(void* context, char* buffer, size_t size)
{
    auto* self = static_cast<ArchiveReader*>(context);
    for (;;) {
        const la_ssize_t count = archive_read_data(self->reader_, buffer, size);
        if (count == ARCHIVE_RETRY)
            continue;
        if (count >= 0)
            return count;
        self->MarkDamaged();
        errno = EIO;
        return -1;
    }
}

void ArchiveReader::MarkDamaged()
{
    damage_ = ErrorOf(reader_);
}
