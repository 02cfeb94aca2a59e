#pragma once
// Why a metainfo file did not load, and what a file that loaded should say beside its link:
// a reason for each way a load can fail, warnings, short stable codes for programs and plain
// sentences for people.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "torrent/outcome/load_reasons.h"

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

// The row of kLoadFailureRows for `failure`: nullptr for None (and a value with no row).
const LoadFailureRow* RowOf(LoadFailure failure) noexcept;
// The row of kLoadWarningRows for `warning`: nullptr for a value with no row.
const LoadWarningRow* RowOf(LoadWarning warning) noexcept;
// The failure a reading or decoding error stands for (the rows' `decoded`, or the refusal of
// AcceptTorrentFirstBytes); None for none.
LoadFailure LoadFailureOf(const DecodeStatus& status) noexcept;

// How one language writes the figures of a sentence.
struct SentenceStyle {
    std::string (*systemError)(int error);  // the reason for an errno value other than 0
    std::string (*number)(int64_t number);
};
// `sentence` (a row's English or Chinese one) with each figure taken from `outcome` and written
// in `style`, and each [part] whose figure is unknown left out.
std::string FillSentence(std::string_view sentence, const LoadOutcome& outcome, const SentenceStyle& style);

// The failure's stable code for programs (its row's); nullptr for None.
const char* FailureCode(LoadFailure failure);
// Its English sentence for people, with the figures filled in, e.g. "cannot open: No such file
// or directory", "not bencode (decoding stopped at byte 1234)". Empty for None.
std::string DescribeFailure(const LoadOutcome& outcome);
// The warning's stable code for programs (its row's).
const char* WarningCode(LoadWarning warning);
// Its English sentence for people; `outcome` gives what it names (the other info hash).
std::string DescribeWarning(LoadWarning warning, const LoadOutcome& outcome);
// What the last CTorrent::LoadFile / GetTorrentFileInfo of THIS thread gave.
LoadOutcome LastLoadOutcome();
// Records the outcome of a load on this thread; the loaders call it.
void SetLastLoadOutcome(const LoadOutcome& outcome) noexcept;
