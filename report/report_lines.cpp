#include "report/report_lines.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "text/code_page.h"
#include "text/hex.h"
#include "text/utf8.h"
#include "torrent/load/digests.h"

namespace {

// null for a file that counts as converted; else why it counts as failed.
void AppendJsonFailure(std::string& out, const LoadOutcome& outcome)
{
    if (CountsAsConverted(outcome)) {
        out += "null";
        return;
    }
    const CountedFailure failure = FailureOf(outcome);
    out += "{\"code\":";
    AppendJsonString(out, failure.code);
    out += ",\"reason\":";
    AppendJsonString(out, failure.reason);
    out += '}';
}

// A text that holds no byte JSON escapes (a link: hex digits and percent-encoded values; a
// digest, a date, a code) in quotes, without looking at each byte.
void AppendPlainJsonString(std::string& out, std::string_view text)
{
    out += '"';
    out += text;
    out += '"';
}

// ,"key": and a plain text (AppendPlainJsonString), or null for an empty one.
void AppendKeyAndPlainText(std::string& out, std::string_view key, std::string_view text)
{
    out += key;
    if (text.empty())
        out += "null";
    else
        AppendPlainJsonString(out, text);
}

void AppendKeyAndNumber(std::string& out, std::string_view key, int64_t number)
{
    out += key;
    out += std::to_string(number);
}

template <typename Digest>
std::string HexOrEmpty(bool shown, const std::optional<Digest>& digest)
{
    return shown && digest ? HexOf(*digest) : std::string();
}

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

bool HasZeroByte(uint64_t word)
{
    return ((word - kOnes) & ~word & kHighBits) != 0;
}

// True when each of the eight bytes of `word` is printable ASCII other than '"' and '\\' (the
// test for a byte below n of "Bit Twiddling Hacks" finds the controls).
[[gnu::always_inline]] inline bool PlainAsciiWord(uint64_t word)
{
    const bool control = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    return (word & kHighBits) == 0 && !control && !HasZeroByte(word ^ (kOnes * '"')) &&
           !HasZeroByte(word ^ (kOnes * '\\')) && !HasZeroByte(word ^ (kOnes * 0x7F));
}

// True when `text` is printable ASCII without '"' and '\\': UTF-8 that JSON shows as it stands,
// as most path parts are. Eight bytes at a time, the last eight read again where they overlap; a
// text shorter than a word byte by byte.
bool PlainAscii(std::string_view text)
{
    const auto plainByte = [](unsigned char byte) {
        return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
    };
    if (text.size() < sizeof(uint64_t))
        return std::all_of(text.begin(), text.end(), [&](char c) { return plainByte(static_cast<unsigned char>(c)); });
    uint64_t word = 0;
    for (size_t i = 0; text.size() - i >= sizeof word; i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (!PlainAsciiWord(word))
            return false;
    }
    std::memcpy(&word, text.data() + text.size() - sizeof word, sizeof word);
    return PlainAsciiWord(word);
}

void AppendNumber(std::string& out, int64_t number)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

// The files' paths, each part read as UTF-8 by the torrent's code page or the report's.
void AppendFiles(std::string& out, const FileReport& report)
{
    const ContentFileTable& files = report.facts.files;
    TextDecoder decoder(report.facts.encoding, report.codePage);
    out += ",\"files\":[";
    // The table's arrays walked in step, every part a view into its bytes.
    size_t part = 0;
    uint32_t start = 0;
    for (size_t file = 0; file < files.size(); ++file) {
        out += file == 0 ? "{\"path\":[" : ",{\"path\":[";
        for (uint32_t i = 0; i < files.partCounts[file]; ++i, ++part) {
            const std::string_view text(files.bytes.data() + start, files.partEnds[part] - start);
            start = files.partEnds[part];
            if (i)
                out += ',';
            if (PlainAscii(text))
                AppendPlainJsonString(out, text);
            else if (IsValidUtf8(text))
                AppendJsonString(out, text);
            else
                AppendJsonString(out, decoder.ToUtf8(text));
        }
        out += "],\"length\":";
        AppendNumber(out, files.lengths[file]);
        out += '}';
    }
    out += ']';
}

}  // namespace

// What the facts say is shown only for a file with a link; a file without one shows the empty
// values (a file without an info dictionary too, whatever its top level holds).
std::string JsonLine(const FileReport& report)
{
    const TorrentFacts& facts = report.facts;
    const bool shown = report.HasLink();
    // Room for the whole line at once, as it mostly is: the fixed keys and values, and the file
    // list's parts with their quotes and separators and its lengths.
    constexpr size_t kFixedPart = 1024;
    constexpr size_t kPerPart = 3;
    constexpr size_t kPerFile = 32;
    std::string out;
    out.reserve(kFixedPart + 2 * report.path.size() + report.name.size() + report.fullLink.size() +
                facts.files.bytes.size() + kPerPart * facts.files.partEnds.size() + kPerFile * facts.files.size());
    out += "{\"path\":";
    AppendJsonString(out, PathAsUtf8(report.path));
    // A path that is not UTF-8 cannot be told exactly as JSON text: its bytes come beside it.
    if (!IsValidUtf8(report.path))
        AppendKeyAndPlainText(out, ",\"pathBytes\":", LowerHex(report.path));
    out += ",\"name\":";
    AppendJsonString(out, report.name);
    AppendKeyAndPlainText(out, ",\"version\":", shown ? VersionName(facts.version) : "");
    AppendKeyAndPlainText(out, ",\"infoHash\":", shown ? HexOf(facts.sha1) : std::string());
    AppendKeyAndPlainText(out, ",\"infoHashV2\":", HexOrEmpty(shown, facts.sha256));
    AppendKeyAndPlainText(out, ",\"storedInfoHash\":", HexOrEmpty(shown, facts.storedSha1));
    out += ",\"link\":";
    AppendPlainJsonString(out, report.link);
    out += ",\"fullLink\":";
    AppendPlainJsonString(out, report.fullLink);
    AppendKeyAndNumber(out, ",\"totalLength\":", shown ? facts.contentLength : 0);
    AppendKeyAndNumber(out, ",\"pieceLength\":", shown ? facts.pieceLength : 0);
    AppendKeyAndNumber(out, ",\"pieceCount\":", shown ? facts.pieceCount : 0);
    out += shown && facts.isPrivate ? ",\"private\":true" : ",\"private\":false";
    if (shown)
        AppendFiles(out, report);
    else
        out += ",\"files\":[]";
    out += ",\"creationDate\":";
    if (shown && facts.creationSeconds)
        AppendPlainJsonString(out, IsoUtc(*facts.creationSeconds));
    else
        out += "null";
    out += ",\"failure\":";
    AppendJsonFailure(out, report.outcome());
    out += ",\"warnings\":[";
    for (const LoadWarning warning : report.outcome().warnings) {
        if (out.back() != '[')
            out += ',';
        AppendPlainJsonString(out, WarningCode(warning));
    }
    out += "]}\n";
    return out;
}

void AddArchiveKeys(std::string& jsonLine, std::string_view archivePath, std::string_view member)
{
    std::string keys = ",\"archive\":";
    AppendJsonString(keys, PathAsUtf8(archivePath));
    keys += ",\"member\":";
    AppendJsonString(keys, PathAsUtf8(member));
    jsonLine.insert(jsonLine.size() - 2, keys);  // before the line's closing "}\n"
}

std::string TsvLine(const FileReport& report, bool fullLinks)
{
    const std::string& link = fullLinks ? report.fullLink : report.link;
    std::string warnings;
    for (const LoadWarning warning : report.outcome().warnings) {
        if (!warnings.empty())
            warnings += ',';
        warnings += WarningCode(warning);
    }
    return EscapeTsvField(report.path) + '\t' + EscapeTsvField(report.name) + '\t' + EscapeTsvField(link) + '\t' +
           EscapeTsvField(FailureOf(report.outcome()).reason) + '\t' + warnings + '\n';
}

namespace {

// "\xhh" for one byte.
void AppendHexEscape(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += "0123456789abcdef"[byte >> 4];
    out += "0123456789abcdef"[byte & 0x0F];
}

// True when `text` starts with a C1 control in UTF-8 (U+0080 to U+009F: C2 80 to C2 9F).
bool StartsWithC1Control(std::string_view text)
{
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xC2 &&
           static_cast<unsigned char>(text[1]) >= 0x80 && static_cast<unsigned char>(text[1]) <= 0x9F;
}

}  // namespace

std::string EscapeTsvField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            // A terminal runs control characters: a name must not set its title, its clipboard
            // or its colours.
            AppendHexEscape(out, byte);
        } else if (StartsWithC1Control(field.substr(i))) {
            AppendHexEscape(out, byte);
            AppendHexEscape(out, static_cast<unsigned char>(field[++i]));
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// True when none of the eight bytes of `word` needs a look: no control character, '"', '\\',
// DEL, or the first byte of a C1 control (C2) or of U+2028, U+2029 and the bidirectional
// controls (E2) (the tests for a zero byte and for a byte below n of "Bit Twiddling Hacks").
bool PlainWord(uint64_t word)
{
    const bool control = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    return !control && !HasZeroByte(word ^ (kOnes * '"')) && !HasZeroByte(word ^ (kOnes * '\\')) &&
           !HasZeroByte(word ^ (kOnes * 0x7F)) && !HasZeroByte(word ^ (kOnes * 0xC2)) &&
           !HasZeroByte(word ^ (kOnes * 0xE2));
}

// The code point of the character at the start of `text` when JSON must escape it beyond what
// it escapes anyway: DEL, a C1 control, U+2028, U+2029, or a bidirectional control. Its bytes
// in `size`; 0 for any other character.
char32_t InvisibleControl(std::string_view text, size_t& size)
{
    const auto at = [&text](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    size = 1;
    if (at(0) == 0x7F)
        return 0x7F;
    size = 2;
    if (at(0) == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F)
        return at(1);
    size = 3;
    if (at(0) == 0xE2 && at(1) == 0x80 && at(2) >= 0xA8 && at(2) <= 0xAE)  // U+2028 to U+202E
        return 0x2000 + (at(2) - 0x80);
    if (at(0) == 0xE2 && at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9)  // U+2066 to U+2069
        return 0x2040 + (at(2) - 0x80);
    size = 0;
    return 0;
}

void AppendUnicodeEscape(std::string& out, char32_t codePoint)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(codePoint));
    out += escaped;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    size_t plainFrom = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Plain runs eight bytes at a time.
        for (uint64_t word = 0; text.size() - i >= 8; i += 8) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if (!PlainWord(word))
                break;
        }
        if (i == text.size())
            break;
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        size_t size = 0;
        const char32_t invisible = byte >= 0x7F ? InvisibleControl(text.substr(i), size) : 0;
        if (byte >= 0x20 && c != '"' && c != '\\' && invisible == 0)
            continue;
        out.append(text.data() + plainFrom, i - plainFrom);
        if (invisible != 0) {
            AppendUnicodeEscape(out, invisible);
            i += size - 1;
            plainFrom = i + 1;
            continue;
        }
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            AppendUnicodeEscape(out, byte);
        }
    }
    out.append(text.data() + plainFrom, text.size() - plainFrom);
    out += '"';
}

std::string JsonString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    AppendJsonString(out, text);
    return out;
}

std::string IsoUtc(int64_t secondsSince1970)
{
    const auto time = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    char text[64] = "";
    if (gmtime_r(&time, &utc))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
