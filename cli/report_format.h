#pragma once
// The lines the command line writes for one file, in each output format.

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/file_report.h"

enum class OutputFormat {
    Link,  // one link per line
    Tsv,   // path, name, link, failure reason; tab-separated, escaped
    Json,  // one JSON object per line
};

// The standard-output line of one file, LF included; empty for a file that did not convert in
// the Link format. `fullLinks` puts the full link where the Link and TSV formats put the link.
[[nodiscard]] std::string OutputLine(const FileReport& report, OutputFormat format, bool fullLinks);

// "btmagnet-cli: PATH: reason\n" for a file that did not convert (DiagnosticLine); empty
// otherwise.
[[nodiscard]] std::string ErrorLine(const FileReport& report);

// A TSV field: "\" becomes "\\", tab "\t", line feed "\n", carriage return "\r"; every other
// byte stays as it is.
[[nodiscard]] std::string EscapeTsvField(std::string_view field);

// A JSON string with its quotes. Expects UTF-8; '"', '\' and control characters are escaped.
[[nodiscard]] std::string JsonString(std::string_view text);

// ISO 8601 in UTC with seconds, e.g. "2021-03-04T05:06:07Z".
[[nodiscard]] std::string IsoUtc(int64_t secondsSince1970);

// A file-system path as UTF-8 for a JSON text: as it is when it is valid UTF-8, else each
// part between "/" read as the window reads it (UTF-8 or GB18030).
[[nodiscard]] std::string PathAsUtf8(std::string_view path);
