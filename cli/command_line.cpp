#include "cli/command_line.h"

#include <CLI/CLI.hpp>

namespace {

constexpr char kFooter[] = R"(Each PATH is a metainfo file, converted whatever its name, or a folder, searched with its
subfolders for "*.torrent" files (any letter case; folders whose names begin with "." are not
entered; no folder twice). Output follows the order of the arguments and, inside a folder,
the folder's own files in name order before its subfolders, whatever the number of jobs.

Formats (one line per file, each ending in LF):
  link  the magnet link; a file that does not convert prints nothing here
  tsv   path <TAB> name <TAB> link <TAB> reason; the reason is empty for a file that
        converted, the link empty for one that did not. In every field "\" is written "\\",
        a tab "\t", a line feed "\n" and a carriage return "\r". The path is the file's
        bytes; the name is UTF-8.
  json  {"path", "name", "infoHash", "link", "fullLink", "totalLength", "pieceLength",
        "pieceCount", "files": [{"path", "length"}], "creationDate" (ISO 8601 UTC, or
        null), "failure": null or {"code", "reason"}}

A file that does not convert also gets the line "btmagnet-cli: PATH: reason" on standard
error. Exit status: 0 when every file converted, 1 when any did not, 2 for a usage error.)";

}  // namespace

std::variant<CliOptions, CliExit> ParseCommandLine(int argc, const char* const* argv, int defaultJobs)
{
    CliOptions options;
    options.jobs = defaultJobs;
    CLI::App app{"Turns .torrent files into magnet links, one line per file.", "btmagnet-cli"};
    app.footer(kFooter);
    app.set_version_flag("--version", "btmagnet-cli " BTMAGNET_VERSION);
    app.add_flag("--full", options.fullLinks, "Print the full link (name, length, trackers, web seeds)");
    std::string format = "link";
    app.add_option("--format", format, "Output format: link (default), tsv or json")
        ->check(CLI::IsMember({"link", "tsv", "json"}))
        ->option_text("FORMAT");
    app.add_option("-j,--jobs", options.jobs, "Files converted at once (default: the number of cores)")
        ->check(CLI::Range(1, 1024))
        ->option_text("N");
    app.add_option("PATH", options.paths, "Metainfo files and folders")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return CliExit{app.help(), {}, 0};
    } catch (const CLI::CallForVersion& version) {
        return CliExit{std::string(version.what()) + '\n', {}, 0};
    } catch (const CLI::ParseError& error) {
        return CliExit{{},
                       std::string("btmagnet-cli: ") + error.what() +
                           "\nTry 'btmagnet-cli --help' for more information.\n",
                       2};
    }
    options.format = format == "json" ? OutputFormat::Json : format == "tsv" ? OutputFormat::Tsv : OutputFormat::Link;
    return options;
}
