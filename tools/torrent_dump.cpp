// torrent_dump [--json] PATH...
// Shows what the library reads from each metainfo file: the magnet link on one line, then
// either the record and the full link as one JSON object on the next line (--json) or the
// record's members and the full link one per line. A file that does not load still gets its
// line, the bare link prefix. The JSON object ends with "failure": null, or the code of why the
// file did not load ("no-info" for one that loaded without "info"), and "warnings": the codes of
// what a loaded file should say beside its link ([] for none). Always exits 0.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text/hex.h"
#include "torrent/host_heap.h"
#include "torrent/load_failure.h"
#include "torrent/torrent_links.h"

namespace {

// JSON for a text: null, or the lowercase hex of its bytes in quotes. Written straight out, so
// that printing a record takes no memory: a file that used the last of it still gets its line.
void PrintHexText(Text text)
{
    if (!text) {
        std::fputs("null", stdout);
        return;
    }
    std::putchar('"');
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        std::putchar(kLowerHexDigits[byte >> 4]);
        std::putchar(kLowerHexDigits[byte & 0x0F]);
    }
    std::putchar('"');
}

uint64_t BitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The full link is percent-encoded ASCII: it needs no JSON escaping.
void PrintJson(const TorrentFileInfo& info, const TorrentLinks& links)
{
    std::fputs("{\"announceList\":", stdout);
    PrintHexText(info.announceList);
    std::fputs(",\"comment\":", stdout);
    PrintHexText(info.comment);
    std::fputs(",\"createdBy\":", stdout);
    PrintHexText(info.createdBy);
    std::fputs(",\"name\":", stdout);
    PrintHexText(info.name);
    std::putchar(',');
    // The info hash is 40 hex digits already; shown as it is.
    if (info.infoHash)
        std::printf("\"infoHash\":\"%s\",", info.infoHash);
    else
        std::printf("\"infoHash\":null,");
    std::printf("\"totalLength\":%" PRId64 ",\"pieceLength\":%" PRId32 ",\"pieceCount\":%" PRId32 ",", info.totalLength,
                info.pieceLength, info.pieceCount);
    std::printf("\"fileLengths\":[");
    for (int32_t i = 0; i < info.fileLengths->elementCount; ++i)
        std::printf("%s%" PRId64, i ? "," : "", Int64Elements(info.fileLengths)[i]);
    std::printf("],\"filePaths\":[");
    for (int32_t i = 0; i < info.filePaths->elementCount; ++i) {
        if (i)
            std::putchar(',');
        PrintHexText(TextElements(info.filePaths)[i]);
    }
    std::printf("],\"creationDate\":%.17g,\"creationDateBits\":\"%016" PRIx64 "\",\"fullLink\":\"%s\",",
                info.creationDate, BitsOf(info.creationDate), links.fullLink.c_str());
    // Why the file did not load (or the warning of one that did), as its stable code, then the
    // codes of the warnings of one that loaded.
    const LoadOutcome outcome = LastLoadOutcome();
    if (const char* failure = FailureCode(outcome.failure))
        std::printf("\"failure\":\"%s\",\"warnings\":[", failure);
    else
        std::printf("\"failure\":null,\"warnings\":[");
    const char* separator = "";
    for (const LoadWarning warning : outcome.warnings) {
        std::printf("%s\"%s\"", separator, WarningCode(warning));
        separator = ",";
    }
    std::printf("]}\n");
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
    std::printf("  name:         %s\n", OrNone(info.name));
    std::printf("  info hash:    %s\n", OrNone(info.infoHash));
    std::printf("  trackers:     %s\n", OrNone(info.announceList));
    std::printf("  comment:      %s\n", OrNone(info.comment));
    std::printf("  created by:   %s\n", OrNone(info.createdBy));
    char calendar[128];
    std::printf("  created on:   %s local time (%.17g)\n", CalendarText(info.creationDate, calendar),
                info.creationDate);
    std::printf("  total length: %" PRId64 "\n", info.totalLength);
    std::printf("  piece length: %" PRId32 "\n", info.pieceLength);
    std::printf("  pieces:       %" PRId32 "\n", info.pieceCount);
    std::printf("  full link:    %s\n", links.fullLink.c_str());
    std::printf("  files:        %" PRId32 "\n", info.fileLengths->elementCount);
    for (int32_t i = 0; i < info.fileLengths->elementCount; ++i)
        std::printf("    %14" PRId64 "  %s\n", Int64Elements(info.fileLengths)[i],
                    OrNone(TextElements(info.filePaths)[i]));
}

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
    for (int i = first; i < argc; ++i) {
        TorrentLinks links;
        TorrentFileInfo* info = GetTorrentFileInfoWithLinks(argv[i], links);
        std::printf("%s\n", links.link.c_str());
        if (json)
            PrintJson(*info, links);
        else
            PrintReadable(*info, links);
        FreeTorrentFileInfo(*info);
        RegisteredHostHeap().release(info);
    }
    return 0;
}
