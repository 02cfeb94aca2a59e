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
    case LoadFailure::EmptyFile:
        return "文件是空的，不是种子文件。";
    case LoadFailure::HtmlPage:
        return "这是一个网页（HTML），不是种子文件：下载出错了。";
    case LoadFailure::AppleDouble:
        return "这是 macOS 的 AppleDouble 文件（以“._”开头的附属文件），不是种子文件。";
    case LoadFailure::DuplicateKey:
        return "文件中的字典有重复的键（第 " + Grouped(outcome.offset) + " 字节），不是有效的种子文件。";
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

std::string WarningProblem(LoadWarning warning, const LoadOutcome& outcome)
{
    switch (warning) {
    case LoadWarning::Truncated:
        return "注意：文件在一个未写完的值中结束，可能不完整（下载未完成或仍在写入），此链接可能不指向任何种子。";
    case LoadWarning::MagnetStub:
        return "注意：此文件不含种子的元数据，只有磁力链接的哈希（在元数据下载完成之前保存的文件）。";
    case LoadWarning::NotCanonical:
        return "注意：此种子的 info 字典不是规范编码；按原始字节计算哈希的客户端把它识别为 " +
               std::string(outcome.warnings.OtherInfoHash()) + "。";
    case LoadWarning::V1V2Mismatch:
        return "注意：v1 文件列表与 v2 文件树的文件名或大小不一致，两个下载群可能分享不同的文件。";
    case LoadWarning::NegativeLength:
        return "注意：文件中有负数的文件长度，内容大小未知。";
    case LoadWarning::NoName:
        return "注意：此种子没有名称。";
    case LoadWarning::TrackerCredentials:
        return "注意：Tracker 地址中含有个人密钥（passkey 等），请不要把完整链接分享给他人。";
    case LoadWarning::RecentlyModified:
        return "注意：此文件刚刚被修改过，可能仍在写入中。";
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
        problem += WarningProblem(warning, outcome);
    }
    return problem;
}
