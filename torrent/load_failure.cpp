#include "torrent/load_failure.h"

#include <cstring>

#include "bencode/decoder.h"

namespace {

thread_local LoadOutcome lastOutcome;

// strerror_r in its GNU form: the text may live in `buffer` or elsewhere.
std::string SystemErrorText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace

const char* FailureCode(LoadFailure failure)
{
    switch (failure) {
    case LoadFailure::None:
        return nullptr;
    case LoadFailure::CannotOpen:
        return "cannot-open";
    case LoadFailure::NotRegularFile:
        return "not-regular-file";
    case LoadFailure::TooLarge:
        return "too-large";
    case LoadFailure::ReadError:
        return "read-error";
    case LoadFailure::ChangedWhileRead:
        return "changed-while-read";
    case LoadFailure::NotBencode:
        return "not-bencode";
    case LoadFailure::TooDeep:
        return "too-deep";
    case LoadFailure::TooManyValues:
        return "too-many-values";
    case LoadFailure::OverBudget:
        return "over-budget";
    case LoadFailure::OutOfMemory:
        return "out-of-memory";
    case LoadFailure::NotDictionary:
        return "not-dictionary";
    case LoadFailure::NoInfoDictionary:
        return "no-info";
    }
    return nullptr;
}

std::string DescribeFailure(const LoadOutcome& outcome)
{
    switch (outcome.failure) {
    case LoadFailure::None:
        return {};
    case LoadFailure::CannotOpen:
        return outcome.systemError ? "cannot open: " + SystemErrorText(outcome.systemError) : "cannot open";
    case LoadFailure::NotRegularFile:
        return "not a regular file";
    case LoadFailure::TooLarge:
        return "larger than " + std::to_string(kMaxFileSize / (1024 * 1024)) + " MiB";
    case LoadFailure::ReadError:
        return outcome.systemError ? "read error: " + SystemErrorText(outcome.systemError) : "read error";
    case LoadFailure::ChangedWhileRead:
        return "the file changed while it was read";
    case LoadFailure::NotBencode:
        return outcome.offset >= 0 ? "not bencode (decoding stopped at byte " + std::to_string(outcome.offset) + ")"
                                   : "not bencode";
    case LoadFailure::TooDeep:
        return "nested deeper than " + std::to_string(kMaxNestingDepth);
    case LoadFailure::TooManyValues:
        return "more than " + std::to_string(kMaxValueCount) + " values";
    case LoadFailure::OverBudget:
        return "too much work to decode for its size";
    case LoadFailure::OutOfMemory:
        return "out of memory";
    case LoadFailure::NotDictionary:
        return "the top level is not a dictionary";
    case LoadFailure::NoInfoDictionary:
        return "no info dictionary";
    }
    return {};
}

const char* WarningCode(LoadWarning warning)
{
    switch (warning) {
    case LoadWarning::Truncated:
        return "truncated";
    }
    return "";
}

const char* DescribeWarning(LoadWarning warning)
{
    switch (warning) {
    case LoadWarning::Truncated:
        return "the file ends inside an unfinished value: it may be cut short, and its link may name no torrent";
    }
    return "";
}

LoadOutcome LastLoadOutcome()
{
    return lastOutcome;
}

void SetLastLoadOutcome(const LoadOutcome& outcome) noexcept
{
    lastOutcome = outcome;
}
