/*
 * Turns load failures and warnings into stable codes for programs and English sentences for
 * people, and keeps the outcome of the last load on each thread. Loaders record that outcome with
 * SetLastLoadOutcome, and callers on the same thread read a copy back with LastLoadOutcome;
 * another thread sees only its own. The sentences fill in the outcome's errno, byte offset or
 * other info hash, and limits from the decoder's header.
 */
#include "torrent/load_failure.h"

#include <cstring>

#include "bencode/decoder.h"

namespace {

// There is one per thread, so loads on different threads never overwrite each other's outcome. It
// starts as a default LoadOutcome, with failure None.
thread_local LoadOutcome lastOutcome;

// strerror_r in its GNU form: the text may live in `buffer` or elsewhere.
std::string SystemErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r may return a pointer into buffer. Building the std::string copies the
    // text before buffer goes out of scope.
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
    case LoadFailure::EmptyFile:
        return "empty-file";
    case LoadFailure::HtmlPage:
        return "html-page";
    case LoadFailure::AppleDouble:
        return "appledouble";
    case LoadFailure::NotBencode:
        return "not-bencode";
    case LoadFailure::DuplicateKey:
        return "duplicate-key";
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
    // Reached only for a value outside the enumeration; like None, it has no code.
    return nullptr;
}

std::string DescribeFailure(const LoadOutcome& outcome)
{
    switch (outcome.failure) {
    case LoadFailure::None:
        return {};
    case LoadFailure::CannotOpen:
        // An errno of 0 means none was recorded, so only the bare phrase is given.
        return outcome.systemError ? "cannot open: " + SystemErrorText(outcome.systemError) : "cannot open";
    case LoadFailure::NotRegularFile:
        return "not a regular file";
    case LoadFailure::TooLarge:
        // Whole MiB, rounded down by integer division.
        return "larger than " + std::to_string(kMaxFileSize / (1024 * 1024)) + " MiB";
    case LoadFailure::ReadError:
        return outcome.systemError ? "read error: " + SystemErrorText(outcome.systemError) : "read error";
    case LoadFailure::ChangedWhileRead:
        return "the file changed while it was read";
    case LoadFailure::EmptyFile:
        return "the file is empty";
    case LoadFailure::HtmlPage:
        return "a web page (HTML), not a torrent: the download went wrong";
    case LoadFailure::AppleDouble:
        return "a macOS AppleDouble file (the \"._\" companion of a file), not a torrent";
    case LoadFailure::NotBencode:
        // An offset below 0 means the decoder could not say where it stopped.
        return outcome.offset >= 0 ? "not bencode (decoding stopped at byte " + std::to_string(outcome.offset) + ")"
                                   : "not bencode";
    case LoadFailure::DuplicateKey:
        return "a dictionary repeats a key (at byte " + std::to_string(outcome.offset) + ")";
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
    case LoadWarning::MagnetStub:
        return "magnet-stub";
    case LoadWarning::NotCanonical:
        return "not-canonical";
    case LoadWarning::V1V2Mismatch:
        return "v1-v2-mismatch";
    case LoadWarning::NegativeLength:
        return "negative-length";
    case LoadWarning::NoName:
        return "no-name";
    case LoadWarning::TrackerCredentials:
        return "tracker-credentials";
    case LoadWarning::RecentlyModified:
        return "recently-modified";
    }
    // Unlike FailureCode, an unknown value gives an empty string rather than nullptr, so a caller
    // can print it as is.
    return "";
}

std::string DescribeWarning(LoadWarning warning, const LoadOutcome& outcome)
{
    switch (warning) {
    case LoadWarning::Truncated:
        return "the file ends inside an unfinished value: it may be cut short, and its link may name no torrent";
    case LoadWarning::MagnetStub:
        return "the file holds no metadata, only the info hash of a magnet link (saved before the metadata came)";
    case LoadWarning::NotCanonical:
        // The hash comes from the outcome's warnings, as SetOtherInfoHash stored it. When none was
        // set it is empty, and the sentence ends after "as".
        return "the info dictionary is not in canonical form: clients that hash its bytes as they stand know this "
               "torrent as " +
               std::string(outcome.warnings.OtherInfoHash());
    case LoadWarning::V1V2Mismatch:
        return "the v1 file list and the v2 file tree disagree in names or lengths: the two swarms may share "
               "different files";
    case LoadWarning::NegativeLength:
        return "a file length is negative: the size of the content is unknown";
    case LoadWarning::NoName:
        return "the torrent has no name";
    case LoadWarning::TrackerCredentials:
        return "a tracker URL holds a personal key (a passkey or the like): share the full link with no one";
    case LoadWarning::RecentlyModified:
        return "the file was changed a moment ago and may still be being written";
    }
    return {};
}

LoadOutcome LastLoadOutcome()
{
    // Returns a copy, so a later load on this thread does not change what the caller holds.
    return lastOutcome;
}

void SetLastLoadOutcome(const LoadOutcome& outcome) noexcept
{
    // LoadOutcome holds only fixed-size members, so the copy never allocates and recording an
    // out-of-memory outcome cannot itself fail.
    lastOutcome = outcome;
}
