#pragma once
// An archive handed to the window (dropped, or given on its command line): each "*.torrent"
// member becomes a row, "ARCHIVE!/MEMBER" as the command line shows it, in the archive's order.
// Runs on the batch's threads, one archive on one thread, its members one after the other.

#include <optional>
#include <vector>

#include "app/workflow/converted_file.h"
#include "batch/batch.h"

// The rows of the members of `file` when it is a regular file that reads as an archive; none
// when it is not (it converts as a torrent then). A member over the bound of any file fails
// alone; an archive in the archive is passed over; a damaged or cut-short archive keeps the rows
// of the members read before the damage and ends with one failure row, the archive's own path,
// that gives the reason. std::bad_alloc when memory runs out.
[[nodiscard]] std::optional<std::vector<ConvertedFile>> ConvertArchive(const FileToConvert& file);
