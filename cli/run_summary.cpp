#include "cli/run_summary.h"

#include <new>
#include <string>
#include <utility>

RunSummary::Counted RunSummary::Count(bool converted, const std::string& link, std::string_view path)
{
    ++files_;
    if (!converted)
        return {};
    ++converted_;
    try {
        // Made before the entry, so that memory running out leaves no entry without its path.
        std::string firstPath = keepFirstPaths_ ? std::string(path) : std::string();
        const auto [first, isNew] = firstPathOf_.try_emplace(link, std::move(firstPath));
        if (isNew)
            return {};
        ++duplicates_;
        return {true, first->second};
    } catch (const std::bad_alloc&) {
        // The file is counted; only its link is not remembered, so a later copy counts as a
        // first. The run goes on.
        return {};
    }
}

std::string RunSummary::Line() const
{
    return "btmagnet-cli: " + std::to_string(files_) + " files, " + std::to_string(converted_) + " converted, " +
           std::to_string(files_ - converted_) + " failed, " + std::to_string(duplicates_) + " duplicates\n";
}
