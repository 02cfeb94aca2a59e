#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string_view>

#include "cli/diagnostic.h"

namespace {

constexpr int kMaxJobs = 1024;

constexpr char kFooter[] = R"(Each PATH is a metainfo file, converted whatever its name, or a folder, searched with its
subfolders for "*.torrent" files (any letter case; folders whose names begin with "." are not
entered; no folder twice). Output follows the order of the arguments and, inside a folder,
the folder's own files in name order before its subfolders, whatever the number of jobs.

Formats (one line per file, each ending in LF):
  link  the magnet link; a file that does not convert prints nothing here
  tsv   path <TAB> name <TAB> link <TAB> reason <TAB> warnings; the reason is empty for a
        file that converted, the link empty for one that did not, the warnings are codes
        separated by commas. In every field "\" is written "\\", a tab "\t", a line feed
        "\n" and a carriage return "\r". The path is the file's bytes; the name is UTF-8.
  json  {"path", "pathBytes" (only for a path that is not UTF-8), "name", "version",
        "infoHash", "infoHashV2", "storedInfoHash", "link", "fullLink", "totalLength",
        "pieceLength", "pieceCount", "private", "files": [{"path": [parts], "length"}],
        "creationDate" (ISO 8601 UTC, or null), "failure": null or {"code", "reason"},
        "warnings": [codes]}

A file that does not convert also gets the line "btmagnet-cli: PATH: reason" on standard
error (not with --quiet), a file with warnings "btmagnet-cli: PATH: warning: sentence"; a
PATH with characters a shell or a terminal would misread is quoted as a shell word
('a'$'\n''b'). The summary is the last line there:
"btmagnet-cli: N files, S converted, F failed, D duplicates", duplicates being converted files
whose link an earlier converted file already had. Exit status: 0 when every file converted, 1
when any did not or may be cut short (the warning "truncated") or the output could not be
written, 2 for a usage error.)";

// A usage error: the message, then the line pointing to --help; exit status 2.
CliExit UsageError(const std::string& message)
{
    return CliExit{{}, "btmagnet-cli: " + message + "\nTry 'btmagnet-cli --help' for more information.\n", 2};
}

// An option the parser does not know, as the GNU tools name it.
std::string UnknownOption(const std::string& argument)
{
    if (argument.rfind("--", 0) == 0)
        return "unrecognized option " + QuotedArgument(argument);
    return "invalid option -- " + QuotedArgument(argument.substr(1, 1));
}

// The first "--flag=value" before "--" whose flag takes no value; the parser would read the
// value as the flag's setting.
std::optional<std::string> FlagGivenAValue(const CLI::App& app, int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        const size_t equals = argument.find('=');
        if (argument.rfind("--", 0) != 0 || equals == std::string_view::npos)
            continue;
        const std::string name(argument.substr(0, equals));
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option && option->get_items_expected_max() == 0)
            return name;
    }
    return std::nullopt;
}

// A count of jobs: decimal digits alone, 1 to kMaxJobs.
std::optional<int> ParseJobs(const std::string& text)
{
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int jobs = std::stoi(text);
    if (jobs < 1 || jobs > kMaxJobs)
        return std::nullopt;
    return jobs;
}

}  // namespace

std::variant<CliOptions, CliExit> ParseCommandLine(int argc, const char* const* argv, int defaultJobs)
{
    CliOptions options;
    CLI::App app{"Turns .torrent files into magnet links, one line per file.", "btmagnet-cli"};
    app.footer(kFooter);
    // Unknown options are kept for the message below rather than refused with the parser's own.
    app.allow_extras();
    app.set_version_flag("--version", "btmagnet-cli " BTMAGNET_VERSION);
    app.add_flag("--full", options.fullLinks, "Print the full link (name, length, trackers, web seeds)");
    std::string format = "link";
    app.add_option("--format", format, "Output format: link (default), tsv or json")->option_text("FORMAT");
    std::string jobs;
    app.add_option("-j,--jobs", jobs, "Files converted at once (default: the number of cores)")->option_text("N");
    std::string output;
    app.add_option("-o,--output", output, "Write the lines into FILE, whole or not at all, instead of standard output")
        ->option_text("FILE");
    bool summary = false;
    app.add_flag("--summary,!--no-summary", summary,
                 "End with a line of counts on standard error (default: when it is a terminal and not --quiet)");
    app.add_flag("-q,--quiet", options.quiet, "No error line for each file that does not convert");
    app.add_option("PATH", options.paths, "Metainfo files and folders")->required();
    if (const std::optional<std::string> flag = FlagGivenAValue(app, argc, argv))
        return UsageError("option " + QuotedArgument(*flag) + " doesn't allow an argument");
    bool missingPath = false;
    try {
        app.parse(argc, argv);
    } catch (const CLI::RequiredError&) {
        missingPath = true;  // said after any fault of the options
    } catch (const CLI::CallForHelp&) {
        return CliExit{app.help(), {}, 0};
    } catch (const CLI::CallForVersion& version) {
        return CliExit{std::string(version.what()) + '\n', {}, 0};
    } catch (const CLI::ArgumentMismatch& error) {
        // The parser names the option first: "--format: 1 required FORMAT missing".
        const std::string what = error.what();
        return UsageError("option " + QuotedArgument(what.substr(0, what.find(':'))) + " requires an argument");
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }
    for (const std::string& extra : app.remaining()) {
        if (extra == "--")  // what follows is PATHs
            break;
        if (extra.size() > 1 && extra[0] == '-')
            return UsageError(UnknownOption(extra));
    }

    if (format == "json")
        options.format = OutputFormat::Json;
    else if (format == "tsv")
        options.format = OutputFormat::Tsv;
    else if (format != "link")
        return UsageError("invalid argument " + QuotedArgument(format) +
                          " for '--format' (valid arguments: 'link', 'tsv', 'json')");
    if (jobs.empty() && app.count("--jobs") == 0) {
        options.jobs = defaultJobs;
    } else if (const std::optional<int> count = ParseJobs(jobs)) {
        options.jobs = *count;
    } else {
        return UsageError("invalid number of jobs: " + QuotedArgument(jobs));
    }
    if (missingPath)
        return UsageError("missing PATH operand");
    if (app.count("--output") > 0)
        options.outputPath = output;
    if (app.count("--summary") > 0)
        options.summary = summary;
    return options;
}

bool ShowSummary(const CliOptions& options, bool stderrIsTerminal)
{
    return options.summary.value_or(stderrIsTerminal && !options.quiet);
}
