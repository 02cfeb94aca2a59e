#pragma once
// The counts behind the last line of a run: files, converted, failed, and duplicates, the
// converted files whose link an earlier converted file already had.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

class RunSummary final {
public:
    // One file; `link` is its link when it converted. Safe on any thread: a duplicate is any
    // converted file but the first of its link, so the order of the calls does not matter.
    void Count(bool converted, const std::string& link);
    // "btmagnet-cli: N files, S converted, F failed, D duplicates\n"
    [[nodiscard]] std::string Line() const;

private:
    mutable std::mutex mutex_;
    uint64_t files_ = 0;
    uint64_t converted_ = 0;
    uint64_t duplicates_ = 0;
    std::unordered_set<std::string> links_;
};
