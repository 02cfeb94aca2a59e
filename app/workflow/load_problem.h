#pragma once
// Why a metainfo file did not load, as one Chinese sentence for the window's tooltips.

#include <string>

#include "torrent/outcome/load_failure.h"

// One sentence (UTF-8, ending in "。") for each reason; a warning for a file without an info
// dictionary; then, for a file that loaded, one line for each of its warnings (WarningProblem);
// empty for a file that loaded cleanly.
[[nodiscard]] std::string LoadProblem(const LoadOutcome& outcome);

// The warning as one Chinese sentence, starting with "注意："; `outcome` gives what it names.
[[nodiscard]] std::string WarningProblem(LoadWarning warning, const LoadOutcome& outcome);

// The system's reason for an errno value, in Chinese for the errors a user meets when opening
// or reading a file, else the C library's text with the number.
[[nodiscard]] std::string SystemReason(int error);
