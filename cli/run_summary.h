#pragma once
// The counts behind the last line of a run (files, converted, failed, and duplicates: the
// converted files whose link an earlier converted file already had), and for --unique which
// file a duplicate copies. Files are counted in the order of the output, on one thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class RunSummary final {
public:
    // With `keepFirstPaths`, a duplicate is told the path of the first file of its link.
    explicit RunSummary(bool keepFirstPaths = false) : keepFirstPaths_(keepFirstPaths) {}

    struct Counted {
        bool duplicate = false;
        std::string_view firstPath;  // with keepFirstPaths; valid as long as the summary
    };
    // One file; `link` is its link when it converted.
    Counted Count(bool converted, const std::string& link, std::string_view path);
    // "btmagnet-cli: N files, S converted, F failed, D duplicates\n"
    [[nodiscard]] std::string Line() const;

private:
    const bool keepFirstPaths_;
    uint64_t files_ = 0;
    uint64_t converted_ = 0;
    uint64_t duplicates_ = 0;
    std::unordered_map<std::string, std::string> firstPathOf_;  // by link; the paths empty without keepFirstPaths
};
