#include "app/export/export_formats.h"

#include "app/export/member_lines.h"
#include "app/rows/row_texts.h"
#include "archive/member_path.h"
#include "report/file_report.h"
#include "report/report_lines.h"
#include "text/code_page.h"

namespace {

constexpr int kPathColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kLinkColumn = 2;

// The file name's extension with its dot, "" when it has none; a leading dot (a hidden file's
// name) is no extension.
std::string_view ExtensionOfName(std::string_view path)
{
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A field a spreadsheet would run as a formula (it begins with =, +, -, @, a tab or a carriage
// return) gets a leading ' so that it stays text: torrent names and paths come from files
// anyone can make.
bool ReadsAsFormula(std::string_view field)
{
    return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

// One field of a record: defended against formulas, then quoted, with its quotes doubled, when
// it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view field)
{
    const std::string_view defence = ReadsAsFormula(field) ? "'" : "";
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(defence).append(field);
        return;
    }
    out.push_back('"');
    out.append(defence);
    for (char c : field) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::string StatusOf(const RowTable& links, int row)
{
    const LinkDetails details = links.Details(row);
    if (details.failed)
        return "失败：" + std::string(details.problem);
    const int first = links.FirstWithSameLink(row);
    if (first != -1)
        return "重复：与第 " + std::to_string(first + 1) + " 行相同";
    return "成功";
}

ExportText Csv(const RowTable& links)
{
    ExportText csv;
    csv.bytes = "\xEF\xBB\xBF"  // the byte-order mark
                "路径,名称,磁力链接,完整链接,大小,状态\r\n";
    for (int row = 0; row < links.RowCount(); ++row) {
        const LinkDetails details = links.Details(row);
        const std::string fields[] = {
            PathAsUtf8(links.Cell(row, kPathColumn)),
            TextAsUtf8(links.Cell(row, kNameColumn)),
            std::string(links.Cell(row, kLinkColumn)),
            std::string(details.fullLink),
            details.failed ? std::string() : std::to_string(details.size),
            StatusOf(links, row),
        };
        for (size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0)
                csv.bytes.push_back(',');
            AppendCsvField(csv.bytes, fields[i]);
        }
        csv.bytes.append("\r\n");
        ++csv.count;
    }
    return csv;
}

// The rows from `row` on that are members of the same archive as it, and their member names.
std::vector<std::string_view> MembersFrom(const RowTable& links, int row, std::string_view archivePath)
{
    std::vector<std::string_view> members;
    for (; row < links.RowCount(); ++row) {
        const std::string_view path = links.Cell(row, kPathColumn);
        if (links.Details(row).archivePathSize != archivePath.size() || !path.starts_with(archivePath))
            break;
        members.push_back(MemberNameIn(path, archivePath.size()));
    }
    return members;
}

ExportText JsonLines(const RowTable& links)
{
    ExportText lines;
    for (int row = 0; row < links.RowCount();) {
        const std::string_view path = links.Cell(row, kPathColumn);
        if (const uint32_t archiveSize = links.Details(row).archivePathSize; archiveSize > 0) {
            const std::string archivePath(path.substr(0, archiveSize));
            const std::vector<std::string_view> members = MembersFrom(links, row, archivePath);
            AppendMemberJsonLines(archivePath, members, lines.bytes);
            row += static_cast<int>(members.size());
            lines.count += static_cast<int>(members.size());
            continue;
        }
        lines.bytes += JsonLine(ReportFile(std::string(path)));
        ++lines.count;
        ++row;
    }
    return lines;
}

}  // namespace

std::string_view ExtensionOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text:
        return ".txt";
    case ExportFormat::Csv:
        return ".csv";
    case ExportFormat::JsonLines:
        return ".jsonl";
    }
    return {};
}

std::optional<ExportFormat> FormatOfName(std::string_view path)
{
    const std::string_view extension = ExtensionOfName(path);
    for (ExportFormat format : {ExportFormat::Text, ExportFormat::Csv, ExportFormat::JsonLines})
        if (SameIgnoringAsciiCase(extension, ExtensionOf(format)))
            return format;
    return std::nullopt;
}

ExportTarget ResolveExportTarget(std::string path, ExportFormat chosen)
{
    if (const std::optional<ExportFormat> named = FormatOfName(path))
        return {std::move(path), *named};
    if (ExtensionOfName(path).empty())
        path.append(ExtensionOf(chosen));
    return {std::move(path), chosen};
}

ExportText ExportRows(const RowTable& links, ExportFormat format)
{
    if (format == ExportFormat::Csv)
        return Csv(links);
    if (format == ExportFormat::JsonLines)
        return JsonLines(links);
    ValidLinks valid = CollectValidLinks(links, "\n");
    return {std::move(valid.text), valid.count};
}
