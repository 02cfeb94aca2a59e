// torrent_dump [--json] PATH...
// Shows what the library reads from each metainfo file: the magnet link on one line, then
// either the record and the full link as one JSON object on the next line (--json) or the
// record's members and the full link one per line. A file that does not load still gets its
// line, the bare link prefix. The JSON object ends with "failure": null, or the code of why the
// file did not load ("no-info" for one that loaded without "info"), and "warnings": the codes of
// what a loaded file should say beside its link ([] for none). Always exits 0.
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

#include "text/hex.h"
#include "torrent/outcome/load_failure.h"
#include "torrent/record/host_heap.h"
#include "torrent/record/record_with_links.h"

namespace {

// Standard output through one fixed buffer, written out whole when it fills and at the end: a
// line costs a few copies instead of a formatted print per field, and printing a record takes
// no memory, so a file that used the last of it still gets its lines.
class Output {
public:
    ~Output() { Flush(); }

    void Put(std::string_view text)
    {
        while (!text.empty()) {
            if (used_ == sizeof buffer_)
                Flush();
            const size_t room = sizeof buffer_ - used_;
            const size_t part = text.size() < room ? text.size() : room;
            std::memcpy(buffer_ + used_, text.data(), part);
            used_ += part;
            text.remove_prefix(part);
        }
    }
    void Put(char c)
    {
        if (used_ == sizeof buffer_)
            Flush();
        buffer_[used_++] = c;
    }
    void Put(const char* text) { Put(std::string_view(text)); }
    // A decimal integer; with `width` (at most 20), right-aligned in at least that many
    // characters. Written in place: the buffer always has room for one.
    void PutInteger(int64_t value, size_t width = 0)
    {
        constexpr size_t kMostCharacters = 24;
        if (sizeof buffer_ - used_ < kMostCharacters)
            Flush();
        char digits[kMostCharacters];
        const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const auto length = static_cast<size_t>(digitsEnd - digits);
        for (size_t pad = length; pad < width; ++pad)
            buffer_[used_++] = ' ';
        for (size_t i = 0; i < length; ++i)
            buffer_[used_++] = digits[i];
    }
    void Flush()
    {
        std::fwrite(buffer_, 1, used_, stdout);
        used_ = 0;
    }

private:
    char buffer_[64 * 1024];
    size_t used_ = 0;
};

Output out;

// The %.17g text of `value`: every digit that tells two doubles apart.
std::string_view ExactText(double value, char (&text)[32])
{
    const int length = std::snprintf(text, sizeof text, "%.17g", value);
    return {text, length > 0 ? static_cast<size_t>(length) : 0};
}

// JSON for a text: null, or the lowercase hex of its bytes in quotes.
void PutHexText(Text text)
{
    if (!text) {
        out.Put("null");
        return;
    }
    out.Put('"');
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        out.Put(kLowerHexDigits[byte >> 4]);
        out.Put(kLowerHexDigits[byte & 0x0F]);
    }
    out.Put('"');
}

uint64_t BitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// ,"fileLengths":[...],"filePaths":[...]: the record's two arrays, the paths as hex.
void PutFileLists(const TorrentFileInfo& info)
{
    out.Put(",\"fileLengths\":[");
    for (int32_t i = 0; i < info.fileLengths->elementCount; ++i) {
        if (i)
            out.Put(',');
        out.PutInteger(Int64Elements(info.fileLengths)[i]);
    }
    out.Put("],\"filePaths\":[");
    for (int32_t i = 0; i < info.filePaths->elementCount; ++i) {
        if (i)
            out.Put(',');
        PutHexText(TextElements(info.filePaths)[i]);
    }
    out.Put(']');
}

// ,"creationDate":...,"creationDateBits":"...": the date in 17 significant digits, and its bits.
void PutCreationDate(DateTime date)
{
    char text[32];
    out.Put(",\"creationDate\":");
    out.Put(ExactText(date, text));
    out.Put(",\"creationDateBits\":\"");
    const uint64_t bits = BitsOf(date);
    for (int shift = 60; shift >= 0; shift -= 4)
        out.Put(kLowerHexDigits[(bits >> shift) & 0x0F]);
    out.Put('"');
}

// ,"failure":...,"warnings":[...]: why the file did not load (or the warning of one that did), as
// its stable code, then the codes of the warnings of one that loaded.
void PutLoadOutcome()
{
    const LoadOutcome outcome = LastLoadOutcome();
    if (const char* failure = FailureCode(outcome.failure)) {
        out.Put(",\"failure\":\"");
        out.Put(failure);
        out.Put("\",\"warnings\":[");
    } else {
        out.Put(",\"failure\":null,\"warnings\":[");
    }
    const char* separator = "";
    for (const LoadWarning warning : outcome.warnings) {
        out.Put(separator);
        out.Put('"');
        out.Put(WarningCode(warning));
        out.Put('"');
        separator = ",";
    }
    out.Put(']');
}

// The full link is percent-encoded ASCII: it needs no JSON escaping.
void PrintJson(const TorrentFileInfo& info, const TorrentLinks& links)
{
    out.Put("{\"announceList\":");
    PutHexText(info.announceList);
    out.Put(",\"comment\":");
    PutHexText(info.comment);
    out.Put(",\"createdBy\":");
    PutHexText(info.createdBy);
    out.Put(",\"name\":");
    PutHexText(info.name);
    // The info hash is 40 hex digits already; shown as it is.
    if (info.infoHash) {
        out.Put(",\"infoHash\":\"");
        out.Put(info.infoHash);
        out.Put("\",");
    } else {
        out.Put(",\"infoHash\":null,");
    }
    out.Put("\"totalLength\":");
    out.PutInteger(info.totalLength);
    out.Put(",\"pieceLength\":");
    out.PutInteger(info.pieceLength);
    out.Put(",\"pieceCount\":");
    out.PutInteger(info.pieceCount);
    PutFileLists(info);
    PutCreationDate(info.creationDate);
    out.Put(",\"fullLink\":\"");
    out.Put(links.fullLink);
    out.Put('"');
    PutLoadOutcome();
    out.Put("}\n");
}

// The calendar date and time of an OLE Automation date, for reading, in `text`.
const char* CalendarText(DateTime date, char (&text)[128])
{
    const double wholeDays = std::trunc(date);
    const int64_t secondOfDay = std::llround(std::fabs(date - wholeDays) * 86400);
    // Days since 1970-01-01, then the proleptic Gregorian civil date of that day.
    const int64_t z = static_cast<int64_t>(wholeDays) - 25569 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2);
    std::snprintf(text, sizeof text, "%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64,
                  year, month, day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}

const char* OrNone(Text text)
{
    return text ? text : "(none)";
}

void PrintReadable(const TorrentFileInfo& info, const TorrentLinks& links)
{
    out.Put("  name:         ");
    out.Put(OrNone(info.name));
    out.Put("\n  info hash:    ");
    out.Put(OrNone(info.infoHash));
    out.Put("\n  trackers:     ");
    out.Put(OrNone(info.announceList));
    out.Put("\n  comment:      ");
    out.Put(OrNone(info.comment));
    out.Put("\n  created by:   ");
    out.Put(OrNone(info.createdBy));
    char calendar[128];
    char exact[32];
    out.Put("\n  created on:   ");
    out.Put(CalendarText(info.creationDate, calendar));
    out.Put(" local time (");
    out.Put(ExactText(info.creationDate, exact));
    out.Put(")\n  total length: ");
    out.PutInteger(info.totalLength);
    out.Put("\n  piece length: ");
    out.PutInteger(info.pieceLength);
    out.Put("\n  pieces:       ");
    out.PutInteger(info.pieceCount);
    out.Put("\n  full link:    ");
    out.Put(links.fullLink);
    out.Put("\n  files:        ");
    out.PutInteger(info.fileLengths->elementCount);
    out.Put('\n');
    for (int32_t i = 0; i < info.fileLengths->elementCount; ++i) {
        out.Put("    ");
        out.PutInteger(Int64Elements(info.fileLengths)[i], 14);
        out.Put("  ");
        out.Put(OrNone(TextElements(info.filePaths)[i]));
        out.Put('\n');
    }
}

// Paths given one after another mostly share their folder. The folder is held open (O_PATH, so
// only searched, never read) and each file is loaded by its name in it, as the batch does: the
// kernel resolves the folder's path once for the run of its files instead of twice a file.
class HeldFolder {
public:
    ~HeldFolder() { Close(); }

    // The folder descriptor and the name to load `path` by: the held folder and the last part of
    // the path, or AT_FDCWD and the whole path when it has no folder part to hold (or the folder
    // does not open, and the load then says why).
    std::pair<int, const char*> Locate(const char* path)
    {
        const char* slash = std::strrchr(path, '/');
        if (!slash || slash == path)
            return {AT_FDCWD, path};
        const char* name = slash + 1;
        const auto folderLength = static_cast<size_t>(slash - path);
        if (*name == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            folderLength >= sizeof folder_)
            return {AT_FDCWD, path};
        if (fd_ < 0 || folderLength != folderLength_ || std::memcmp(folder_, path, folderLength) != 0) {
            Close();
            std::memcpy(folder_, path, folderLength);
            folder_[folderLength] = '\0';
            folderLength_ = folderLength;
            fd_ = ::open(folder_, O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd_ < 0)
            return {AT_FDCWD, path};
        return {fd_, name};
    }

private:
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    char folder_[4096];
    size_t folderLength_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const bool json = argc > 1 && std::strcmp(argv[1], "--json") == 0;
    if (json)
        ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: torrent_dump [--json] PATH...\n");
        return 2;
    }
    RegisterHostHeap(ProcessHostHeap());
    HeldFolder folder;
    for (int i = first; i < argc; ++i) {
        TorrentLinks links;
        const auto [dirFd, name] = folder.Locate(argv[i]);
        TorrentFileInfo* info = GetTorrentFileInfoWithLinksAt(dirFd, name, links);
        out.Put(links.link);
        out.Put('\n');
        if (json)
            PrintJson(*info, links);
        else
            PrintReadable(*info, links);
        FreeTorrentFileInfo(*info);
        RegisteredHostHeap().release(info);
    }
    return 0;
}
