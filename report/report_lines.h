#pragma once
// The lines that report one file: a JSON object, or a row of tab-separated fields. The command
// line writes them, and the window exports the same lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "report/file_report.h"

// One JSON object and its LF, with the keys "path" (UTF-8 by PathAsUtf8, text/code_page.h), "pathBytes" (the
// path's bytes in hex, only when they are not UTF-8), "name", "version" ("v1", "v2", "hybrid"),
// "infoHash", "infoHashV2", "storedInfoHash" (each null when there is none), "link",
// "fullLink", "totalLength", "pieceLength", "pieceCount", "private", "files" ([{"path":
// [parts], "length": n}]), "creationDate" (ISO 8601 UTC, or null), "failure" (null, or its
// "code" and "reason") and "warnings" (the codes in the order found, [] for none).
[[nodiscard]] std::string JsonLine(const FileReport& report);
// Adds "archive" and "member" as the last keys of the JSON line of an archive's member, each read
// as the "path" key reads a path.
void AddArchiveKeys(std::string& jsonLine, std::string_view archivePath, std::string_view member);

// Path, name, link, the reason it did not convert (empty when it did), each through
// EscapeTsvField, and the warnings' codes separated by commas; tab-separated, and an LF.
// `fullLinks` puts the full link in place of the link.
[[nodiscard]] std::string TsvLine(const FileReport& report, bool fullLinks);

// A TSV field: "\" becomes "\\", tab "\t", line feed "\n", carriage return "\r"; every other
// C0 control and DEL "\xhh", a C1 control in UTF-8 (U+0080 to U+009F) "\xc2\xhh"; every other
// byte stays as it is (invalid UTF-8 included), so no field can drive a terminal.
[[nodiscard]] std::string EscapeTsvField(std::string_view field);

// A JSON string with its quotes. Expects UTF-8; '"', '\' and control characters are escaped,
// and so, as "\uXXXX", are DEL, the C1 controls, U+2028 and U+2029 (which end a line in
// JavaScript) and the bidirectional controls U+202A to U+202E and U+2066 to U+2069 (which
// reorder what a terminal or an editor shows).
[[nodiscard]] std::string JsonString(std::string_view text);
// JsonString(text) appended to `out`.
void AppendJsonString(std::string& out, std::string_view text);

// ISO 8601 in UTC with seconds, e.g. "2021-03-04T05:06:07Z".
[[nodiscard]] std::string IsoUtc(int64_t secondsSince1970);
