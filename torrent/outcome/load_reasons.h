#pragma once
// Every way a load can fail and every warning beside a file that loaded, each in one row: its
// stable code for programs, its English sentence (the command line and the reports) and its
// Chinese sentence (the window). A new reason is a value of its enum and a row here, plus the
// place that finds it; the checks at the end refuse a table that misses one.
//
// A sentence may name a figure: {error} the system's reason for the errno value, {byte} the
// offset in the file, {hash} the other info hash of a file that is not canonical, and the
// limits {max-mib} (kMaxFileSize in MiB), {max-depth} (kMaxNestingDepth) and {max-values}
// (kMaxValueCount). A part in [brackets] is left out when a figure in it is unknown (an errno of
// 0, an offset below 0). FillSentence writes them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bencode/file_bytes.h"

enum class LoadFailure : uint8_t {
    None,        // the file loaded
    CannotOpen,  // systemError = errno of open/stat
    NotRegularFile,
    TooLarge,          // more than kMaxFileSize (100 MiB)
    ReadError,         // systemError = errno of read
    ChangedWhileRead,  // shorter, longer, or its size or time moved while it was read
    EmptyFile,
    HtmlPage,       // a saved web page
    AppleDouble,    // a Mac's "._" resource-fork file
    NotBencode,     // offset = byte where decoding stopped, -1 when unknown
    DuplicateKey,   // offset = a key repeated inside the document, which derails it
    TooDeep,        // nested deeper than kMaxNestingDepth
    TooManyValues,  // more than kMaxValueCount
    OverBudget,     // over the work budget
    OutOfMemory,
    NotDictionary,     // the top level is not a dictionary
    NoInfoDictionary,  // a WARNING: the file loads, but its link names no torrent (last: the checks name it)
};

// What a loaded file's link cannot be trusted for, or what a user should know beside it.
enum class LoadWarning : uint8_t {
    Truncated,           // the file ends inside an unfinished value: its link may name no torrent
    MagnetStub,          // no metadata, only a magnet link's info hash
    NotCanonical,        // other clients hash the info bytes as they stand: another info hash
    V1V2Mismatch,        // a hybrid whose v1 files and v2 file tree disagree
    NegativeLength,      // a file length below 0
    NoName,              // an info dictionary without a name
    TrackerCredentials,  // a tracker URL with a personal key in it
    RecentlyModified,    // changed a moment before it was read: it may still be being written (last)
};

// The bencode reader knows nothing of torrents (no info dictionary, no web pages, no warnings), so
// it keeps its own DecodeError; `decoded` names the one a failure stands for, DecodeError::None
// when the load itself finds it (in the first bytes, AcceptTorrentFirstBytes, or the document).
struct LoadFailureRow {
    LoadFailure failure;
    DecodeError decoded;
    const char* code;
    const char* english;
    const char* chinese;
};

inline constexpr std::array kLoadFailureRows{
    LoadFailureRow{LoadFailure::CannotOpen, DecodeError::CannotOpen, "cannot-open", "cannot open[: {error}]",
                   "无法打开此文件[：{error}]。"},
    LoadFailureRow{LoadFailure::NotRegularFile, DecodeError::NotRegularFile, "not-regular-file", "not a regular file",
                   "这不是普通文件，无法读取。"},
    LoadFailureRow{LoadFailure::TooLarge, DecodeError::TooLarge, "too-large", "larger than {max-mib} MiB",
                   "文件大于 {max-mib} MiB，不是种子文件，没有读取。"},
    LoadFailureRow{LoadFailure::ReadError, DecodeError::ReadError, "read-error", "read error[: {error}]",
                   "读取文件时出错[：{error}]。"},
    LoadFailureRow{LoadFailure::ChangedWhileRead, DecodeError::ChangedWhileRead, "changed-while-read",
                   "the file changed while it was read", "读取时文件发生了变化（可能正在写入），没有转换。"},
    LoadFailureRow{LoadFailure::EmptyFile, DecodeError::EmptyFile, "empty-file", "the file is empty",
                   "文件是空的，不是种子文件。"},
    LoadFailureRow{LoadFailure::HtmlPage, DecodeError::None, "html-page",
                   "a web page (HTML), not a torrent: the download went wrong",
                   "这是一个网页（HTML），不是种子文件：下载出错了。"},
    LoadFailureRow{LoadFailure::AppleDouble, DecodeError::None, "appledouble",
                   "a macOS AppleDouble file (the \"._\" companion of a file), not a torrent",
                   "这是 macOS 的 AppleDouble 文件（以“._”开头的附属文件），不是种子文件。"},
    LoadFailureRow{LoadFailure::NotBencode, DecodeError::NotBencode, "not-bencode",
                   "not bencode[ (decoding stopped at byte {byte})]",
                   "文件不是种子文件的编码格式（B编码）[，解码停在第 {byte} 字节]。"},
    LoadFailureRow{LoadFailure::DuplicateKey, DecodeError::DuplicateKey, "duplicate-key",
                   "a dictionary repeats a key (at byte {byte})",
                   "文件中的字典有重复的键（第 {byte} 字节），不是有效的种子文件。"},
    LoadFailureRow{LoadFailure::TooDeep, DecodeError::TooDeep, "too-deep", "nested deeper than {max-depth}",
                   "文件的列表和字典嵌套超过 {max-depth} 层，没有读取。"},
    LoadFailureRow{LoadFailure::TooManyValues, DecodeError::TooManyValues, "too-many-values",
                   "more than {max-values} values", "文件包含的值超过 {max-values} 个，没有读取。"},
    LoadFailureRow{LoadFailure::OverBudget, DecodeError::OverBudget, "over-budget",
                   "too much work to decode for its size", "解码此文件所需的工作量远超其大小应有的，没有读取。"},
    LoadFailureRow{LoadFailure::OutOfMemory, DecodeError::OutOfMemory, "out-of-memory", "out of memory",
                   "内存不足，无法读取此文件。"},
    LoadFailureRow{LoadFailure::NotDictionary, DecodeError::None, "not-dictionary", "the top level is not a dictionary",
                   "文件的顶层不是字典，不是种子文件。"},
    LoadFailureRow{LoadFailure::NoInfoDictionary, DecodeError::None, "no-info", "no info dictionary",
                   "注意：文件中没有 info 字典，此链接不指向任何种子。"},
};

struct LoadWarningRow {
    LoadWarning warning;
    const char* code;
    const char* english;
    const char* chinese;
};

inline constexpr std::array kLoadWarningRows{
    LoadWarningRow{LoadWarning::Truncated, "truncated",
                   "the file ends inside an unfinished value: it may be cut short, and its link may name no torrent",
                   "注意：文件在一个未写完的值中结束，可能不完整（下载未完成或仍在写入），此链接可能不指向任何种子。"},
    LoadWarningRow{LoadWarning::MagnetStub, "magnet-stub",
                   "the file holds no metadata, only the info hash of a magnet link (saved before the metadata came)",
                   "注意：此文件不含种子的元数据，只有磁力链接的哈希（在元数据下载完成之前保存的文件）。"},
    LoadWarningRow{LoadWarning::NotCanonical, "not-canonical",
                   "the info dictionary is not in canonical form: clients that hash its bytes as they stand know "
                   "this torrent as {hash}",
                   "注意：此种子的 info 字典不是规范编码；按原始字节计算哈希的客户端把它识别为 {hash}。"},
    LoadWarningRow{LoadWarning::V1V2Mismatch, "v1-v2-mismatch",
                   "the v1 file list and the v2 file tree disagree in names or lengths: the two swarms may share "
                   "different files",
                   "注意：v1 文件列表与 v2 文件树的文件名或大小不一致，两个下载群可能分享不同的文件。"},
    LoadWarningRow{LoadWarning::NegativeLength, "negative-length",
                   "a file length is negative: the size of the content is unknown",
                   "注意：文件中有负数的文件长度，内容大小未知。"},
    LoadWarningRow{LoadWarning::NoName, "no-name", "the torrent has no name", "注意：此种子没有名称。"},
    LoadWarningRow{LoadWarning::TrackerCredentials, "tracker-credentials",
                   "a tracker URL holds a personal key (a passkey or the like): share the full link with no one",
                   "注意：Tracker 地址中含有个人密钥（passkey 等），请不要把完整链接分享给他人。"},
    LoadWarningRow{LoadWarning::RecentlyModified, "recently-modified",
                   "the file was changed a moment ago and may still be being written",
                   "注意：此文件刚刚被修改过，可能仍在写入中。"},
};
inline constexpr size_t kLoadWarningKinds = kLoadWarningRows.size();

namespace load_reasons_checks {

// The figures a sentence may name, as the table's header says.
constexpr bool IsFigure(std::string_view name)
{
    return name == "error" || name == "byte" || name == "hash" || name == "max-mib" || name == "max-depth" ||
           name == "max-values";
}

// Not empty; every {figure} known and closed; brackets paired, not nested, each naming a figure.
constexpr bool IsSentence(std::string_view sentence)
{
    bool inBrackets = false;
    bool bracketsNameFigure = false;
    for (size_t i = 0; i < sentence.size(); ++i) {
        if (sentence[i] == '{') {
            const size_t close = sentence.find('}', i);
            if (close == std::string_view::npos || !IsFigure(sentence.substr(i + 1, close - i - 1)))
                return false;
            bracketsNameFigure = true;
            i = close;
        } else if (sentence[i] == '[') {
            if (inBrackets)
                return false;
            inBrackets = true;
            bracketsNameFigure = false;
        } else if (sentence[i] == ']') {
            if (!inBrackets || !bracketsNameFigure)
                return false;
            inBrackets = false;
        } else if (sentence[i] == '}') {
            return false;
        }
    }
    return !sentence.empty() && !inBrackets;
}

// Each row in its enum's order (`valueOf` gives a row's value), starting at `first`, with a code
// of its own and two sentences.
template <typename Rows, typename ValueOf>
constexpr bool RowsAreWhole(const Rows& rows, unsigned first, ValueOf valueOf)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<unsigned>(valueOf(rows[i])) != first + i)
            return false;
        const std::string_view code = rows[i].code;
        if (code.empty() || !IsSentence(rows[i].english) || !IsSentence(rows[i].chinese))
            return false;
        for (size_t j = 0; j < i; ++j)
            if (code == rows[j].code)
                return false;
    }
    return true;
}

// Every reading or decoding error stands for one failure, and only one; Refused carries the
// failure itself.
constexpr bool EachDecodeErrorOnce()
{
    for (unsigned error = 1; error < static_cast<unsigned>(DecodeError::Refused); ++error) {
        int rows = 0;
        for (const LoadFailureRow& row : kLoadFailureRows)
            rows += static_cast<unsigned>(row.decoded) == error ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return true;
}

}  // namespace load_reasons_checks

static_assert(load_reasons_checks::RowsAreWhole(kLoadFailureRows, 1,
                                                [](const LoadFailureRow& row) { return row.failure; }),
              "one row for each LoadFailure after None, in order, with a code of its own and two sentences");
static_assert(kLoadFailureRows.size() == static_cast<size_t>(LoadFailure::NoInfoDictionary),
              "the last LoadFailure is the last row");
static_assert(load_reasons_checks::RowsAreWhole(kLoadWarningRows, 0,
                                                [](const LoadWarningRow& row) { return row.warning; }),
              "one row for each LoadWarning, in order, with a code of its own and two sentences");
static_assert(static_cast<size_t>(LoadWarning::RecentlyModified) + 1 == kLoadWarningKinds,
              "the last LoadWarning is the last row");
static_assert(load_reasons_checks::EachDecodeErrorOnce(), "each DecodeError stands for one LoadFailure");
