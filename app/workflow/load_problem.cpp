/*
 * Turns a load outcome into the window's Chinese tooltip text: the failure's sentence, then, for a
 * file that loaded, its warnings one per line, each filled from its row's template with
 * SystemReason for errno values and Grouped for counts.
 */
#include "app/workflow/load_problem.h"

#include <cerrno>
#include <cstring>

namespace {

// Thousands separated by commas, as the tool writes counts for people.
std::string Grouped(int64_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that starts a group of three from the right, but never
        // right after the sign: 1234567 gives "1,234,567", and -123456 gives "-123,456".
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-')
            grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

const char* ChineseReason(int error)
{
    switch (error) {
    case ENOENT:
        return "文件或文件夹不存在";
    case EACCES:
        return "没有读取权限";
    case EPERM:
        return "操作不被允许";
    case EISDIR:
        return "这是一个文件夹";
    case ENOTDIR:
        return "路径中有一部分不是文件夹";
    case ENAMETOOLONG:
        return "路径或文件名太长";
    case ELOOP:
        return "符号链接层数太多";
    case EMFILE:
    case ENFILE:
        return "打开的文件太多";
    case ENOMEM:
        return "内存不足";
    case EIO:
        return "输入/输出错误";
    case ENXIO:
    case ENODEV:
        return "设备不存在";
    case EBUSY:
        return "设备或资源忙";
    case ETXTBSY:
        return "文件正被使用";
    case EOVERFLOW:
        return "文件太大";
    case EINVAL:
        return "参数无效";
    case EAGAIN:
        return "资源暂时不可用";
    case EINTR:
        return "操作被中断";
    case ESTALE:
        return "网络文件句柄已失效";
    case ETIMEDOUT:
        return "操作超时";
    case EROFS:
        return "只读文件系统";
    default:
        return nullptr;
    }
}

}  // namespace

std::string SystemReason(int error)
{
    if (const char* reason = ChineseReason(error))
        return reason;
    // An errno without its own Chinese text, 999 say, reads "系统错误 999（…）" around the C library's
    // message.
    char buffer[256];
    return "系统错误 " + std::to_string(error) + "（" + strerror_r(error, buffer, sizeof buffer) + "）";
}

namespace {

constexpr SentenceStyle kChinese{SystemReason, Grouped};

std::string FailureProblem(const LoadOutcome& outcome)
{
    const LoadFailureRow* row = RowOf(outcome.failure);
    // A failure with no row gives no sentence.
    return row ? FillSentence(row->chinese, outcome, kChinese) : std::string();
}

}  // namespace

std::string WarningProblem(LoadWarning warning, const LoadOutcome& outcome)
{
    const LoadWarningRow* row = RowOf(warning);
    return row ? FillSentence(row->chinese, outcome, kChinese) : std::string();
}

std::string LoadProblem(const LoadOutcome& outcome)
{
    std::string problem = FailureProblem(outcome);
    // A file that did not load shows only its failure sentence; its warnings are left out.
    if (!outcome.Loaded())
        return problem;
    for (const LoadWarning warning : outcome.warnings) {
        // The newline goes only between lines, so a clean load with one warning gives no leading
        // newline.
        if (!problem.empty())
            problem += '\n';
        problem += WarningProblem(warning, outcome);
    }
    return problem;
}
