#pragma once
// The files "导出列表…" writes from the rows of the lower list (path, name, link in columns 0,
// 1 and 2):
// - .txt: the links of "复制有效链接（去重）", LF after each;
// - .csv: UTF-8 with a byte-order mark, RFC 4180 quoting, the header
//   路径,名称,磁力链接,完整链接,大小,状态 and one record per row in row order; a field that
//   begins with =, +, -, @, a tab or a carriage return gets a leading ' (no formulas);
// - .jsonl: one object per row in row order, the line `btmagnet-cli --format=json` writes for
//   the row's file, which is read again for it (the library's host heap must be registered).

#include <optional>
#include <string>
#include <string_view>

#include "app/rows/row_table.h"

enum class ExportFormat {
    Text,       // .txt
    Csv,        // .csv
    JsonLines,  // .jsonl
};

// ".txt", ".csv" or ".jsonl".
[[nodiscard]] std::string_view ExtensionOf(ExportFormat format);

// The format the extension of the path's file name names, in any letter case; none for another
// extension or none.
[[nodiscard]] std::optional<ExportFormat> FormatOfName(std::string_view path);

// Where and how a chosen name is written: a name with a known extension in that format; a name
// without an extension with the chosen format's added; a name with another extension as it
// is, in the chosen format.
struct ExportTarget {
    std::string path;
    ExportFormat format;
};
[[nodiscard]] ExportTarget ResolveExportTarget(std::string path, ExportFormat chosen);

// The whole file for the rows, and how many rows or links it holds.
struct ExportText {
    std::string bytes;
    int count = 0;
};
[[nodiscard]] ExportText ExportRows(const RowTable& links, ExportFormat format);
