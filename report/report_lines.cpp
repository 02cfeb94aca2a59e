#include "report/report_lines.h"

#include <cstdio>
#include <ctime>

#include "text/hex.h"
#include "text/utf8.h"

namespace {

void AppendJsonFailure(std::string& out, const LoadOutcome& outcome)
{
    if (outcome.failure == LoadFailure::None) {
        out += "null";
        return;
    }
    out += "{\"code\":";
    out += JsonString(FailureCode(outcome.failure));
    out += ",\"reason\":";
    out += JsonString(DescribeFailure(outcome));
    out += '}';
}

// A JSON string, or null for an empty text.
std::string JsonStringOrNull(std::string_view text)
{
    return text.empty() ? std::string("null") : JsonString(text);
}

}  // namespace

std::string JsonLine(const FileReport& report)
{
    std::string out = "{\"path\":" + JsonString(PathAsUtf8(report.path));
    // A path that is not UTF-8 cannot be told exactly as JSON text: its bytes come beside it.
    if (!IsValidUtf8(report.path))
        out += ",\"pathBytes\":" + JsonString(LowerHex(report.path));
    out += ",\"name\":" + JsonString(report.name);
    out += ",\"version\":" + JsonStringOrNull(report.version);
    out += ",\"infoHash\":" + JsonStringOrNull(report.infoHash);
    out += ",\"infoHashV2\":" + JsonStringOrNull(report.infoHashV2);
    out += ",\"storedInfoHash\":" + JsonStringOrNull(report.storedInfoHash);
    out += ",\"link\":" + JsonString(report.link);
    out += ",\"fullLink\":" + JsonString(report.fullLink);
    out += ",\"totalLength\":" + std::to_string(report.totalLength);
    out += ",\"pieceLength\":" + std::to_string(report.pieceLength);
    out += ",\"pieceCount\":" + std::to_string(report.pieceCount);
    out += report.isPrivate ? ",\"private\":true" : ",\"private\":false";
    out += ",\"files\":[";
    for (size_t i = 0; i < report.files.size(); ++i) {
        if (i)
            out += ',';
        out += "{\"path\":[";
        for (size_t j = 0; j < report.files[i].path.size(); ++j) {
            if (j)
                out += ',';
            out += JsonString(report.files[i].path[j]);
        }
        out += "],\"length\":" + std::to_string(report.files[i].length) + '}';
    }
    out += "],\"creationDate\":";
    out += report.creationTime ? JsonString(IsoUtc(*report.creationTime)) : std::string("null");
    out += ",\"failure\":";
    AppendJsonFailure(out, report.outcome);
    out += ",\"warnings\":[";
    for (const LoadWarning warning : report.outcome.warnings) {
        if (out.back() != '[')
            out += ',';
        out += JsonString(WarningCode(warning));
    }
    out += "]}\n";
    return out;
}

std::string TsvLine(const FileReport& report, bool fullLinks)
{
    const std::string& link = fullLinks ? report.fullLink : report.link;
    std::string warnings;
    for (const LoadWarning warning : report.outcome.warnings) {
        if (!warnings.empty())
            warnings += ',';
        warnings += WarningCode(warning);
    }
    return EscapeTsvField(report.path) + '\t' + EscapeTsvField(report.name) + '\t' + EscapeTsvField(link) + '\t' +
           EscapeTsvField(DescribeFailure(report.outcome)) + '\t' + warnings + '\n';
}

std::string EscapeTsvField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string JsonString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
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
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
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
