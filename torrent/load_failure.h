#pragma once
// Why a metainfo file did not load: a reason for each way a load can fail, short stable codes
// for programs and plain sentences for people.

#include <cstdint>
#include <string>

enum class LoadFailure : uint8_t {
    None,        // the file loaded
    CannotOpen,  // systemError = errno of open/stat
    NotRegularFile,
    TooLarge,          // more than kMaxFileSize (100 MiB)
    ReadError,         // systemError = errno of read
    ChangedWhileRead,  // shorter, longer, or its size or time moved while it was read
    NotBencode,        // offset = byte where decoding stopped, -1 when unknown
    TooDeep,           // nested deeper than kMaxNestingDepth
    TooManyValues,     // more than kMaxValueCount
    OverBudget,        // over the work budget
    OutOfMemory,
    NotDictionary,     // the top level is not a dictionary
    NoInfoDictionary,  // a WARNING: the file loads, but its link names no torrent
};

struct LoadOutcome {
    LoadFailure failure = LoadFailure::None;
    int systemError = 0;
    int64_t offset = -1;
    bool Loaded() const { return failure == LoadFailure::None || failure == LoadFailure::NoInfoDictionary; }
};

// Stable short codes for programs: "cannot-open", "not-regular-file", "too-large",
// "read-error", "changed-while-read", "not-bencode", "too-deep", "too-many-values", "over-budget", "out-of-memory",
// "not-dictionary", "no-info"; nullptr for None.
const char* FailureCode(LoadFailure failure);
// One plain English sentence for people, e.g. "cannot open: No such file or directory",
// "not bencode (decoding stopped at byte 1234)". Empty for None.
std::string DescribeFailure(const LoadOutcome& outcome);
// What the last CTorrent::LoadFile / GetTorrentFileInfo of THIS thread gave.
LoadOutcome LastLoadOutcome();
// Records the outcome of a load on this thread; the loaders call it.
void SetLastLoadOutcome(const LoadOutcome& outcome) noexcept;
