#pragma once
// The command line of btmagnet-cli: what to convert and how to print it.

#include <string>
#include <variant>
#include <vector>

#include "cli/report_format.h"

struct CliOptions {
    std::vector<std::string> paths;
    OutputFormat format = OutputFormat::Link;
    bool fullLinks = false;
    int jobs = 1;
};

// How the program ends without converting: what to print where, and the exit status (0 for
// --help and --version, 2 for a usage error).
struct CliExit {
    std::string out;
    std::string err;
    int status = 0;
};

// `defaultJobs` is the number of cores the process may run on.
[[nodiscard]] std::variant<CliOptions, CliExit> ParseCommandLine(int argc, const char* const* argv, int defaultJobs);
