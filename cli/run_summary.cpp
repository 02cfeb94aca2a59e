#include "cli/run_summary.h"

void RunSummary::Count(bool converted, const std::string& link)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++files_;
    if (!converted)
        return;
    ++converted_;
    if (!links_.insert(link).second)
        ++duplicates_;
}

std::string RunSummary::Line() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return "btmagnet-cli: " + std::to_string(files_) + " files, " + std::to_string(converted_) + " converted, " +
           std::to_string(files_ - converted_) + " failed, " + std::to_string(duplicates_) + " duplicates\n";
}
