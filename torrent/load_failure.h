#pragma once
// Why a metainfo file did not load, and what a file that loaded should say beside its link:
// a reason for each way a load can fail, warnings, short stable codes for programs and plain
// sentences for people.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
    NoInfoDictionary,  // a WARNING: the file loads, but its link names no torrent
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
    RecentlyModified,    // changed a moment before it was read: it may still be being written
};
inline constexpr size_t kLoadWarningKinds = 8;

// The warnings of one file, each once, in the order they were found. Fixed storage: adding one
// never allocates, so a warning cannot fail a file that ran out of memory.
class LoadWarnings {
public:
    void Add(LoadWarning warning) noexcept
    {
        if (!Has(warning) && count_ < codes_.size())
            codes_[count_++] = warning;
    }
    bool Has(LoadWarning warning) const noexcept
    {
        for (const LoadWarning present : *this)
            if (present == warning)
                return true;
        return false;
    }
    bool empty() const noexcept { return count_ == 0; }
    size_t size() const noexcept { return count_; }
    const LoadWarning* begin() const noexcept { return codes_.data(); }
    const LoadWarning* end() const noexcept { return codes_.data() + count_; }

    // The hash that NotCanonical names: the hex digits of the info bytes as they stand (SHA-1,
    // or SHA-256 for a v2-only torrent).
    void SetOtherInfoHash(std::string_view hex) noexcept
    {
        const size_t length = hex.size() < otherInfoHash_.size() - 1 ? hex.size() : otherInfoHash_.size() - 1;
        hex.copy(otherInfoHash_.data(), length);
        otherInfoHash_[length] = '\0';
    }
    std::string_view OtherInfoHash() const noexcept { return otherInfoHash_.data(); }

private:
    std::array<LoadWarning, kLoadWarningKinds> codes_{};
    uint8_t count_ = 0;
    std::array<char, 65> otherInfoHash_{};
};

struct LoadOutcome {
    LoadFailure failure = LoadFailure::None;
    int systemError = 0;
    int64_t offset = -1;
    LoadWarnings warnings = {};  // of a file that loaded
    bool Loaded() const { return failure == LoadFailure::None || failure == LoadFailure::NoInfoDictionary; }
};

// The one rule of how a file counts, in both programs: converted when its link names a torrent
// for certain; failed when the file did not load, has no info dictionary (its link names no
// torrent) or may be cut short (the warning truncated: its link may name none). Both summary
// lines, the command line's exit status, the JSON "failure" and TSV reason, and the window's
// failed rows follow it. Warnings are told whichever way a file counts.
[[nodiscard]] inline bool CountsAsConverted(const LoadOutcome& outcome)
{
    return outcome.failure == LoadFailure::None && !outcome.warnings.Has(LoadWarning::Truncated);
}

// Stable short codes for programs: "cannot-open", "not-regular-file", "too-large",
// "read-error", "changed-while-read", "empty-file", "html-page", "appledouble", "not-bencode",
// "duplicate-key", "too-deep", "too-many-values", "over-budget", "out-of-memory",
// "not-dictionary", "no-info"; nullptr for None.
const char* FailureCode(LoadFailure failure);
// One plain English sentence for people, e.g. "cannot open: No such file or directory",
// "not bencode (decoding stopped at byte 1234)". Empty for None.
std::string DescribeFailure(const LoadOutcome& outcome);
// Stable short codes for programs: "truncated", "magnet-stub", "not-canonical",
// "v1-v2-mismatch", "negative-length", "no-name", "tracker-credentials", "recently-modified".
const char* WarningCode(LoadWarning warning);
// One plain English sentence for people; `outcome` gives what it names (the other info hash).
std::string DescribeWarning(LoadWarning warning, const LoadOutcome& outcome);
// What the last CTorrent::LoadFile / GetTorrentFileInfo of THIS thread gave.
LoadOutcome LastLoadOutcome();
// Records the outcome of a load on this thread; the loaders call it.
void SetLastLoadOutcome(const LoadOutcome& outcome) noexcept;
