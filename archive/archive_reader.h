#pragma once
// One archive (tar in its ustar, pax and GNU forms, zip, 7z, cpio, rar..., under any compression
// libarchive reads) read member by member in the archive's order, from one pass over its stream,
// so that an archive on standard input or a pipe reads as well as one in a file. The members'
// bytes are handed out as a ByteSource and never written anywhere; a member's name is only
// reported, never used to open anything.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bencode/file_bytes.h"

struct archive;

// What the archive says of one member before its bytes are read.
struct ArchiveMember {
    std::string name;             // as the archive stores it: raw bytes, or UTF-8 when it says so
    bool regularFile = false;     // false for folders, links, devices (and hard links to earlier members)
    std::optional<int64_t> size;  // the expanded size the archive declares, when it declares one
};

class ArchiveReader final {
public:
    // Reads the archive of the open descriptor `fd` (a file, a pipe, standard input), which stays
    // open and must outlive the reader. Null when its bytes are no archive of a format read here
    // (or cannot be read), with the reason in `error`. An archive whose format or compression was
    // told but that broke off before its first member opens Damaged().
    static std::unique_ptr<ArchiveReader> Open(int fd, std::string& error);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The next member, whatever its kind; false at the archive's end, or when the archive is
    // damaged or cut short (Damaged() then says so). What was not read of the member before is
    // passed over.
    bool Next(ArchiveMember& member);
    // The bytes of the member Next gave, from its start, each once. A read error marks the
    // archive damaged.
    ByteSource MemberBytes();
    // Why the archive stopped before its end, empty while it reads well.
    [[nodiscard]] const std::string& Damage() const { return damage_; }
    [[nodiscard]] bool Damaged() const { return !damage_.empty(); }

private:
    explicit ArchiveReader(struct archive* reader) : reader_(reader) {}
    static ssize_t ReadMember(void* context, char* buffer, size_t size);
    void MarkDamaged();

    struct archive* reader_;
    std::string damage_;
};
