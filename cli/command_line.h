#pragma once
// The command line of btmagnet-cli: what to convert and how to print it.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/report_format.h"
#include "cli/shard.h"

struct CliOptions {
    std::vector<std::string> paths;        // "-": standard input
    std::optional<std::string> filesFrom;  // --files-from: a list of paths after them ("-": standard input)
    bool nullSeparated = false;            // -0: the list's entries end in a zero byte, not a line feed
    OutputFormat format = OutputFormat::Link;
    bool fullLinks = false;
    int jobs = 1;
    std::optional<std::string> outputPath;  // -o: the lines go into this file, whole or not at all
    std::optional<bool> summary;            // --summary, --no-summary; unset: see ShowSummary
    bool quiet = false;                     // -q: no error line for each file that does not convert
    Shard shard;                            // --shard K/N: the files of this share only
    bool unique = false;                    // --unique: nothing for a file whose link came before
    bool verbose = false;                   // --verbose: a note for each kernel folder not searched
    bool partialOk = false;                 // --partial-ok: files that fail leave the exit status 0
    bool archives = false;                  // --archives: an archive is read as a folder of its members
    std::optional<std::string> catalog;     // --catalog: files unchanged since it stored them are not opened
    bool list = false;                      // --list: the catalog's files, without walking or opening any
    std::optional<std::string> match;       // --match: with --list, the rows holding this text
    // --no-trackers, --tracker, --hash and --encoding: the links' options and the code page of
    // texts that are not UTF-8 in torrents that name none.
    ReportOptions report;
};

// Whether the run ends with its summary line: as asked, else when standard error is a terminal
// and the run is not quiet.
[[nodiscard]] bool ShowSummary(const CliOptions& options, bool stderrIsTerminal);

// How the program ends without converting: what to print where, and the exit status (0 for
// --help and --version, 2 for a usage error).
struct CliExit {
    std::string out;
    std::string err;
    int status = 0;
};

// `defaultJobs` is the number of cores the process may run on.
[[nodiscard]] std::variant<CliOptions, CliExit> ParseCommandLine(int argc, const char* const* argv, int defaultJobs);
