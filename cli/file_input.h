#pragma once
// Where the command line reads one file from: a file by its name (in its open folder), standard
// input, or a FIFO given by name (as "<(...)" and "/dev/stdin" on a pipe give), which is read
// as a stream like standard input. A FIFO met in a folder walk is passed over there and never
// reaches this; one named in a list of paths fails as not-regular-file, unopened.

#include "batch/batch.h"
#include "report/file_report.h"

// Loads `file` once and reports it under its path. Safe on any thread.
[[nodiscard]] FileReport ReportInput(const FileToConvert& file, const ReportOptions& options);
