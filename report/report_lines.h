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

// Path, name, link, the reason it did not convert (empty when it did), each through
// EscapeTsvField, and the warnings' codes separated by commas; tab-separated, and an LF.
// `fullLinks` puts the full link in place of the link.
[[nodiscard]] std::string TsvLine(const FileReport& report, bool fullLinks);

// A TSV field: "\" becomes "\\", tab "\t", line feed "\n", carriage return "\r"; every other
// byte stays as it is.
[[nodiscard]] std::string EscapeTsvField(std::string_view field);

// A JSON string with its quotes. Expects UTF-8; '"', '\' and control characters are escaped.
[[nodiscard]] std::string JsonString(std::string_view text);
// JsonString(text) appended to `out`.
void AppendJsonString(std::string& out, std::string_view text);

// ISO 8601 in UTC with seconds, e.g. "2021-03-04T05:06:07Z".
[[nodiscard]] std::string IsoUtc(int64_t secondsSince1970);
