#pragma once
// Archives made in a test with libarchive's writer: tar in its ustar, pax and GNU forms, zip and
// 7z, plain or under a compression.

#include <archive.h>
#include <archive_entry.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ArchiveEntry {
    std::string name;   // its bytes as they stand
    std::string bytes;  // a regular file's content
    bool folder = false;
    bool sizeUndeclared = false;  // zip only: the size follows the data, as a streaming writer leaves it
};

// The bytes of an archive of `entries` in `format` ("ustar", "pax", "gnutar", "zip", "7zip")
// under `filter` ("none", "gzip"...), as libarchive's names for them go; none when the writer
// refuses. A name that is not UTF-8 is written as its bytes stand (pax: with hdrcharset=BINARY).
inline std::optional<std::string> ArchiveBytes(const char* format, const char* filter,
                                               const std::vector<ArchiveEntry>& entries)
{
    std::string out;
    struct archive* writer = archive_write_new();
    bool written =
        archive_write_set_format_by_name(writer, format) == ARCHIVE_OK &&
        (std::string_view(filter) == "none" || archive_write_add_filter_by_name(writer, filter) == ARCHIVE_OK);
    archive_write_set_bytes_in_last_block(writer, 1);
    const auto append = [](struct archive*, void* context, const void* buffer, size_t length) -> la_ssize_t {
        static_cast<std::string*>(context)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
    };
    written = written && archive_write_open2(writer, &out, nullptr, append, nullptr, nullptr) == ARCHIVE_OK;
    for (const ArchiveEntry& entry : entries) {
        struct archive_entry* header = archive_entry_new();
        archive_entry_copy_pathname(header, entry.name.c_str());
        archive_entry_set_filetype(header, entry.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(header, entry.folder ? 0755 : 0644);
        archive_entry_set_mtime(header, 1700000000, 0);
        if (!entry.folder && !entry.sizeUndeclared)
            archive_entry_set_size(header, static_cast<la_int64_t>(entry.bytes.size()));
        written = written && archive_write_header(writer, header) >= ARCHIVE_WARN &&
                  (entry.folder || archive_write_data(writer, entry.bytes.data(), entry.bytes.size()) ==
                                       static_cast<la_ssize_t>(entry.bytes.size()));
        archive_entry_free(header);
    }
    written = written && archive_write_close(writer) == ARCHIVE_OK;
    archive_write_free(writer);
    if (!written)
        return std::nullopt;
    return out;
}
