/*
 * Parses the command line with CLI11 into CliOptions, or into the CliExit that ends the run: help,
 * version or a usage error. ParseCommandLine declares every option: plain flags bind straight to
 * CliOptions, and values that need checking bind to GivenOptions. Parse then refuses a flag given
 * "=value" before the parser runs, and unknown options after it. TakeGivenOptions validates each
 * text in a fixed order and derives what each report must read. Usage error messages follow the
 * GNU tools' wording and give exit status 2.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/diagnostic.h"
#include "text/code_page.h"

namespace {

// Upper bound for --jobs. ParseJobs also caps the text at four digits, so the bound always fits in
// an int.
constexpr int kMaxJobs = 1024;

// Printed by --help after the list of options.
constexpr char kFooter[] =
    R"help(Each PATH is a metainfo file, converted whatever its name, or a folder, searched with its
subfolders for "*.torrent" files (any letter case; folders whose names begin with "." are not
entered; no folder twice, also when given twice or inside another one given). "-" is
standard input, read as one torrent (at most 100 MiB); a pipe or FIFO given by name ("<(...)",
/dev/stdin) is read the same way. Output follows the order of the arguments and, inside a
folder, the folder's own files in name order before its subfolders, whatever the number of
jobs.

--files-from FILE adds the paths FILE lists after the PATHs, each taken like a PATH (a
folder is searched); FILE "-" is standard input. Its entries end in a line feed, or with -0
in a zero byte (find -print0); each keeps its bytes, empty ones are passed over. The list is
read as the run goes, so its length costs no memory.

--archives reads a PATH that is an archive (tar, zip, 7z, cpio, rar... under gzip, bzip2, xz,
zstd...), and a file of a walk named as one, as a folder: its members named "*.torrent" are
converted in the archive's order, each as ARCHIVE!/MEMBER (JSON also gives "archive" and
"member"); "-" is one archive on standard input. A member over 100 MiB fails alone, an archive
in an archive is not opened, a damaged archive keeps the lines read before the damage and gets
"btmagnet-cli: ARCHIVE: damaged archive: reason". With --shard an archive falls to a share
whole, by its own path. It cannot be combined with --catalog.

--catalog FILE keeps each file's identity (device, inode, size, modification and
status-change times) and its result in the SQLite database FILE, made when missing; a later
run prints a file whose identity has not changed from there, without opening it, with the
same output. A file changed within 2 s of its storing is read again. --list prints what the
catalog holds in the order of a search, --match TEXT only the files whose path, name, info
hash or link holds TEXT (ASCII letters in any case).

--shard K/N keeps the files whose path, the bytes the tsv path column shows before
escaping (as given, or as the search made it), has an FNV-1a 64-bit hash that is K-1 modulo
N: N runs with K = 1..N, on one machine or many, share no file and together give the run.

Formats (one line per file, each ending in LF):
  link  the magnet link; a file that does not convert prints nothing here
  tsv   path <TAB> name <TAB> link <TAB> reason <TAB> warnings; the reason is empty for a
        file that converted, the link empty for one that did not, the warnings are codes
        separated by commas. In every field "\" is written "\\", a tab "\t", a line feed
        "\n" and a carriage return "\r". The path is the file's bytes; the name is UTF-8.
  json  JSON Lines, one object per line, UTF-8: {"path", "pathBytes" (only for a path that
        is not UTF-8), "name", "version", "infoHash", "infoHashV2", "storedInfoHash", "link",
        "fullLink", "totalLength", "pieceLength", "pieceCount", "private", "files": [{"path":
        [parts], "length"}], "creationDate" (ISO 8601 UTC, or null), "failure": null or
        {"code", "reason"}, "warnings": [codes]}; with --unique a copy keeps its line and
        ends with "duplicateOf": the path of the first file of its link

A file that does not convert also gets the line "btmagnet-cli: PATH: reason" on standard
error (not with --quiet), a file with warnings "btmagnet-cli: PATH: warning: sentence"; a
PATH with characters a shell or a terminal would misread is quoted as a shell word
('a'$'\n''b'). The summary is the last line there:
"btmagnet-cli: N files, S converted, F failed, D duplicates", duplicates being converted files
whose link an earlier converted file already had. Exit status: 0 when every file converted, 1
when any did not or may be cut short (the warning "truncated"), or a list or the output could
not be read or written, 2 for a usage error. With --partial-ok files that did not convert (and
folders or archives that could not be read) leave it 0: their lines record them, and only a
failure of the run itself (a list, the output, memory outside any file) gives 1. A catalog that
cannot be used gives 2.)help";

// A usage error: the message, then the line pointing to --help; exit status 2.
CliExit UsageError(const std::string& message)
{
    // The out text stays empty, so all of it goes to standard error. For example, "missing PATH
    // operand" becomes that message with the program's prefix, followed by the line pointing to
    // --help.
    return CliExit{{}, "btmagnet-cli: " + message + "\nTry 'btmagnet-cli --help' for more information.\n", 2};
}

// An option the parser does not know, as the GNU tools name it.
std::string UnknownOption(const std::string& argument)
{
    // A long option is named whole. For a short one only the letter after the dash is named, so
    // "-xyz" is reported as invalid option x, quoted.
    if (argument.rfind("--", 0) == 0)
        return "unrecognized option " + QuotedArgument(argument);
    return "invalid option -- " + QuotedArgument(argument.substr(1, 1));
}

// The first "--flag=value" before "--" whose flag takes no value; the parser would read the
// value as the flag's setting.
std::optional<std::string> FlagGivenAValue(const CLI::App& app, int argc, const char* const* argv)
{
    // Starts at 1 to skip the program name. Stops at "--", since every argument after it is a PATH
    // even when it looks like a flag.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        const size_t equals = argument.find('=');
        // Only long options written with "=" are checked; short flags and values given as separate
        // arguments are left to the parser.
        if (argument.rfind("--", 0) != 0 || equals == std::string_view::npos)
            continue;
        const std::string name(argument.substr(0, equals));
        const CLI::Option* option = app.get_option_no_throw(name);
        // At most zero expected items marks a flag. "--quiet=yes" returns "--quiet", while
        // "--format=json" passes because --format takes a value.
        if (option && option->get_items_expected_max() == 0)
            return name;
    }
    return std::nullopt;
}

// A count of jobs: decimal digits alone, 1 to kMaxJobs.
std::optional<int> ParseJobs(const std::string& text)
{
    // The length check before stoi keeps it from overflowing: four digits are at most 9999. A
    // sign, spaces or "0x" are refused as non-digits; "0012" is read as 12.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int jobs = std::stoi(text);
    // "0" and "2000" parse but fall outside 1 to kMaxJobs.
    if (jobs < 1 || jobs > kMaxJobs)
        return std::nullopt;
    return jobs;
}

// What is wrong with the inputs as a whole: none given, standard input read twice, -0 without
// a list.
std::optional<std::string> InputFault(const CliOptions& options)
{
    // Counts how many PATHs are "-", since standard input can be read only once.
    const auto standardInputs = std::count(options.paths.begin(), options.paths.end(), "-");
    // The checks run in order and the first that matches gives the message, so an empty command
    // line gets "missing PATH operand" only after the others pass.
    if (options.filesFrom == "-" && standardInputs > 0)
        return "standard input holds the list of paths (--files-from -), so '-' cannot be a PATH";
    if (standardInputs > 1)
        return "'-' (standard input) given more than once";
    if (options.nullSeparated && !options.filesFrom)
        return "option '--null' needs a list (--files-from FILE)";
    if (options.list && (!options.paths.empty() || options.filesFrom))
        return "option '--list' lists the catalog: no PATH or '--files-from' with it";
    if (options.list && !options.catalog)
        return "option '--list' needs a catalog (--catalog FILE)";
    if (options.match && !options.list)
        return "option '--match' needs '--list'";
    if (options.catalog && options.archives)  // a member has no identity of its own to keep
        return "options '--catalog' and '--archives' cannot be used together";
    // Only --list may run without any PATH or list.
    if (options.paths.empty() && !options.filesFrom && !options.list)
        return "missing PATH operand";
    return std::nullopt;
}

// The help's option names without the parser's note of the value a negated flag sets
// ("--no-summary{false}"): the options as they are typed.
class HelpFormatter final : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        std::string name = CLI::Formatter::make_option_name(option, positional);
        // Erases each brace group in turn, so "--no-summary{false}" becomes "--no-summary".
        for (size_t open; (open = name.find('{')) != std::string::npos;)
            name.erase(open, name.find('}', open) - open + 1);
        return name;
    }
};

// The options' texts as given, before they are checked and turned into CliOptions.
struct GivenOptions {
    bool noTrackers = false;
    // format, hash and encoding start at their defaults, so an option not given checks as its
    // default. The other texts are read only when app.count shows the option was given.
    std::string format = "link";
    std::string jobs;
    std::string output;
    bool summary = false;
    std::string filesFrom;
    std::string shard;
    std::vector<std::string> trackers;
    std::string hash = "canonical";
    std::string encoding{kDefaultCodePage};
    std::string catalog;
    std::string match;
};

// Declares every option on `app`: the plain flags set `options` directly, the rest `given`.
void DeclareOptions(CLI::App& app, CliOptions& options, GivenOptions& given)
{
    // The footer holds the long explanations that do not fit in the one-line option descriptions.
    app.footer(kFooter);
    app.formatter(std::make_shared<HelpFormatter>());
    // Unknown options are kept for the message below rather than refused with the parser's own.
    app.allow_extras();
    // As the GNU tools do, an option given twice takes its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The version text comes from the BTMAGNET_VERSION macro, which is set outside this code.
    app.set_version_flag("--version", "btmagnet-cli " BTMAGNET_VERSION);
    app.add_flag("--full", options.fullLinks, "Print the full link (name, length, trackers, web seeds)");
    app.add_option("--format", given.format, "Output format: link (default), tsv or json")->option_text("FORMAT");
    // Taken as text, not an int, so ParseJobs can refuse anything but plain digits with its own
    // message.
    app.add_option("-j,--jobs", given.jobs, "Files converted at once (default: the number of cores)")->option_text("N");
    app.add_option("-o,--output", given.output,
                   "Write the lines into FILE, whole or not at all, instead of standard output")
        ->option_text("FILE");
    // The "!" makes --no-summary set given.summary to false; the value counts only when either
    // spelling was given.
    app.add_flag("--summary,!--no-summary", given.summary,
                 "End with a line of counts on standard error (default: when it is a terminal and not --quiet)");
    app.add_flag("-q,--quiet", options.quiet, "No error line for each file that does not convert");
    app.add_option("--files-from", given.filesFrom,
                   "Also convert the paths listed in FILE, one per line ('-': standard input)")
        ->option_text("FILE");
    app.add_flag("-0,--null", options.nullSeparated,
                 "The list's paths end in a zero byte (find -print0), not a line feed");
    app.add_option("--shard", given.shard, "Only the files whose path falls to share K of N (1 <= K <= N)")
        ->option_text("K/N");
    app.add_flag("--unique", options.unique,
                 "Nothing for a file whose link an earlier file had (JSON: \"duplicateOf\")");
    app.add_flag("--no-trackers", given.noTrackers, "Full links without the torrent's trackers (tr)");
    // TakeAll overrides the TakeLast default, so each --tracker adds its URL in order.
    app.add_option("--tracker", given.trackers, "Add URL to every full link's trackers, after its own (repeatable)")
        ->option_text("URL")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);  // one URL each time: what follows is a PATH
    app.add_option("--hash", given.hash,
                   "The links' hash: canonical (default) or stored (the info bytes as they stand)")
        ->option_text("HOW");
    app.add_option("--encoding", given.encoding,
                   "Code page of texts that are not UTF-8 in torrents that name none (default GB18030)")
        ->option_text("NAME");
    app.add_flag("--verbose", options.verbose,
                 "Also note each folder of a kernel file system (/proc, /sys...) that is not searched");
    app.add_flag("--partial-ok", options.partialOk,
                 "Exit 0 when only files failed (each still has its lines); the run's own failures still exit 1");
    app.add_flag("--archives", options.archives,
                 "Read an archive (tar, zip, 7z...; '-': from standard input) as a folder of its .torrent members");
    app.add_option("--catalog", given.catalog,
                   "Keep each file's result in the catalog FILE; a file unchanged since is not opened again")
        ->option_text("FILE");
    app.add_flag("--list", options.list, "Print what the catalog holds, without searching or opening any file");
    app.add_option("--match", given.match,
                   "With --list: only the files whose path, name, info hash or link holds this text")
        ->option_text("TEXT");
    // The positional collects every argument no option takes, in order.
    app.add_option("PATH", options.paths, "Metainfo files and folders ('-': standard input)")->option_text("...");
}

// Runs the parser. The exit that help, the version or a usage error calls for; none when the
// arguments parse.
std::optional<CliExit> Parse(CLI::App& app, int argc, const char* const* argv)
{
    // Runs before the parser, which would otherwise take the value as the flag's setting.
    if (const std::optional<std::string> flag = FlagGivenAValue(app, argc, argv))
        return UsageError("option " + QuotedArgument(*flag) + " doesn't allow an argument");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Help goes to standard output with status 0.
        return CliExit{app.help(), {}, 0};
    } catch (const CLI::CallForVersion& version) {
        return CliExit{std::string(version.what()) + '\n', {}, 0};
    } catch (const CLI::ArgumentMismatch& error) {
        // The parser names the option first: "--format: 1 required FORMAT missing".
        const std::string what = error.what();
        // Keeps only the text before the first colon, the option's name, for example "--format".
        return UsageError("option " + QuotedArgument(what.substr(0, what.find(':'))) + " requires an argument");
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }
    // allow_extras leaves unknown arguments here. A lone "-" is standard input and other words are
    // PATHs, so only longer words starting with "-" are refused.
    for (const std::string& extra : app.remaining()) {
        if (extra == "--")  // what follows is PATHs
            break;
        if (extra.size() > 1 && extra[0] == '-')
            return UsageError(UnknownOption(extra));
    }
    return std::nullopt;
}

// Checks what was given and sets `options` from it: the usage error of the first text that is
// wrong, in the order of the checks below.
std::optional<CliExit> TakeGivenOptions(const CLI::App& app, GivenOptions given, int defaultJobs, CliOptions& options)
{
    // The checks come in the order of their messages, so with "--format x --jobs 0" only the
    // format is reported.
    if (given.format == "json")
        options.format = OutputFormat::Json;
    else if (given.format == "tsv")
        options.format = OutputFormat::Tsv;
    else if (given.format != "link")
        return UsageError("invalid argument " + QuotedArgument(given.format) +
                          " for '--format' (valid arguments: 'link', 'tsv', 'json')");
    // Without --jobs the core count is used. "--jobs ''" was given, so its empty text reaches
    // ParseJobs and is refused.
    if (given.jobs.empty() && app.count("--jobs") == 0) {
        options.jobs = defaultJobs;
    } else if (const std::optional<int> count = ParseJobs(given.jobs)) {
        options.jobs = *count;
    } else {
        return UsageError("invalid number of jobs: " + QuotedArgument(given.jobs));
    }
    // Without --shard, options.shard keeps its default.
    if (app.count("--shard") > 0) {
        const std::optional<Shard> share = ParseShard(given.shard);
        if (!share)
            return UsageError("invalid shard: " + QuotedArgument(given.shard) + " (K/N with 1 <= K <= N)");
        options.shard = *share;
    }
    if (given.hash != "canonical" && given.hash != "stored")
        return UsageError("invalid argument " + QuotedArgument(given.hash) +
                          " for '--hash' (valid arguments: 'canonical', 'stored')");
    if (!IsKnownCodePage(given.encoding))
        return UsageError("unknown encoding: " + QuotedArgument(given.encoding));
    // Only an empty URL is refused here.
    for (const std::string& url : given.trackers)
        if (url.empty())
            return UsageError("invalid tracker URL: ''");
    options.report.links.trackers = !given.noTrackers;
    options.report.links.extraTrackers = std::move(given.trackers);
    options.report.links.storedHash = given.hash == "stored";
    options.report.codePage = given.encoding;
    if (app.count("--files-from") > 0)
        options.filesFrom = given.filesFrom;
    if (app.count("--catalog") > 0)
        options.catalog = given.catalog;
    // Only a JSON line shows the files, and a catalog keeps them for one; links alone show no
    // name, and without --full no full link. A catalog keeps what any format and --match need.
    if (options.format != OutputFormat::Json && !options.catalog)
        options.report.reading = FactsReading::WithoutFiles;
    // For example, --format link without --catalog reads no name, while --format tsv reads one.
    options.report.name = options.format != OutputFormat::Link || options.catalog;
    options.report.links.fullLink = options.fullLinks || options.format == OutputFormat::Json || options.catalog;
    if (app.count("--match") > 0)
        options.match = given.match;
    // Runs only after filesFrom, catalog and match are set, because InputFault checks them.
    if (const std::optional<std::string> fault = InputFault(options))
        return UsageError(*fault);
    // The output path and summary need no checks, so they are set last.
    if (app.count("--output") > 0)
        options.outputPath = given.output;
    if (app.count("--summary") > 0)
        options.summary = given.summary;
    return std::nullopt;
}

}  // namespace

std::variant<CliOptions, CliExit> ParseCommandLine(int argc, const char* const* argv, int defaultJobs)
{
    CliOptions options;
    GivenOptions given;
    CLI::App app{"Turns .torrent files into magnet links, one line per file.", "btmagnet-cli"};
    DeclareOptions(app, options, given);
    // Help, version and parse errors end here, before any value is checked.
    if (std::optional<CliExit> exit = Parse(app, argc, argv))
        return *std::move(exit);
    if (std::optional<CliExit> error = TakeGivenOptions(app, std::move(given), defaultJobs, options))
        return *std::move(error);
    return options;
}

bool ShowSummary(const CliOptions& options, bool stderrIsTerminal)
{
    // An explicit --summary or --no-summary wins. When unset, a terminal without -q shows the
    // summary and a pipe does not.
    return options.summary.value_or(stderrIsTerminal && !options.quiet);
}
