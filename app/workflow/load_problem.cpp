#include "app/workflow/load_problem.h"

#include <cerrno>
#include <cstring>

#include "bencode/decoder.h"
#include "bencode/file_bytes.h"

namespace {

// Thousands separated by commas, as the tool writes counts for people.
std::string Grouped(int64_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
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
    char buffer[256];
    return "系统错误 " + std::to_string(error) + "（" + strerror_r(error, buffer, sizeof buffer) + "）";
}

namespace {

std::string FailureProblem(const LoadOutcome& outcome)
{
    switch (outcome.failure) {
    case LoadFailure::None:
        return {};
    case LoadFailure::CannotOpen:
        if (outcome.systemError == 0)
            return "无法打开此文件。";
        return "无法打开此文件：" + SystemReason(outcome.systemError) + "。";
    case LoadFailure::NotRegularFile:
        return "这不是普通文件，无法读取。";
    case LoadFailure::TooLarge:
        return "文件大于 " + std::to_string(kMaxFileSize / (1024 * 1024)) + " MiB，不是种子文件，没有读取。";
    case LoadFailure::ReadError:
        if (outcome.systemError == 0)
            return "读取文件时出错。";
        return "读取文件时出错：" + SystemReason(outcome.systemError) + "。";
    case LoadFailure::ChangedWhileRead:
        return "读取时文件发生了变化（可能正在写入），没有转换。";
    case LoadFailure::NotBencode:
        if (outcome.offset < 0)
            return "文件不是种子文件的编码格式（B编码）。";
        return "文件不是种子文件的编码格式（B编码），解码停在第 " + Grouped(outcome.offset) + " 字节。";
    case LoadFailure::TooDeep:
        return "文件的列表和字典嵌套超过 " + std::to_string(kMaxNestingDepth) + " 层，没有读取。";
    case LoadFailure::TooManyValues:
        return "文件包含的值超过 " + Grouped(kMaxValueCount) + " 个，没有读取。";
    case LoadFailure::OverBudget:
        return "解码此文件所需的工作量远超其大小应有的，没有读取。";
    case LoadFailure::OutOfMemory:
        return "内存不足，无法读取此文件。";
    case LoadFailure::NotDictionary:
        return "文件的顶层不是字典，不是种子文件。";
    case LoadFailure::NoInfoDictionary:
        return "注意：文件中没有 info 字典，此链接不指向任何种子。";
    }
    return {};
}

}  // namespace

std::string WarningProblem(LoadWarning warning)
{
    switch (warning) {
    case LoadWarning::Truncated:
        return "注意：文件在一个未写完的值中结束，可能不完整（下载未完成或仍在写入），此链接可能不指向任何种子。";
    }
    return {};
}

std::string LoadProblem(const LoadOutcome& outcome)
{
    std::string problem = FailureProblem(outcome);
    if (!outcome.Loaded())
        return problem;
    for (const LoadWarning warning : outcome.warnings) {
        if (!problem.empty())
            problem += '\n';
        problem += WarningProblem(warning);
    }
    return problem;
}
