#pragma once
// What the programs report about one metainfo file: everything the command line's output
// formats and the window's exports show, made from the file's facts (one load) and the caller's
// options.

#include <string>

#include "text/code_page.h"
#include "torrent/links/magnet_link.h"
#include "torrent/load/torrent_facts.h"
#include "torrent/outcome/load_failure.h"

// What the caller wants beside the torrent's own: the links' options, and the code page of
// texts that are not UTF-8 when the torrent names none.
struct ReportOptions {
    LinkOptions links;
    std::string codePage = std::string(kDefaultCodePage);
    // WithoutFiles for a caller that shows no file list (no JSON line, no catalog to keep).
    FactsReading reading = FactsReading::Whole;
    bool name = true;  // false: the report's name left empty, for a caller that shows none
};

// Why a file counts as failed: its load failure, else the warning that makes it fail; both
// empty for a file that counts as converted.
struct CountedFailure {
    std::string code;    // FailureCode, or WarningCode
    std::string reason;  // DescribeFailure, or DescribeWarning
};
[[nodiscard]] CountedFailure FailureOf(const LoadOutcome& outcome);

struct FileReport {
    std::string path;  // file-system bytes, as given or as the walk made it
    TorrentFacts facts;
    std::string codePage;  // the options' code page, by which the lines read the files' path parts
    // Made with the options, and only for a file with a link (HasLink); empty otherwise.
    std::string name;      // UTF-8, by the code-page rule (NameAsUtf8)
    std::string link;      // the link (LinksOf)
    std::string fullLink;  // the full link

    const LoadOutcome& outcome() const { return facts.outcome; }
    // The file has a link that names a torrent. A file without an info dictionary loads, but
    // its link names no torrent: for a program that prints links that is no link.
    bool HasLink() const { return facts.outcome.failure == LoadFailure::None; }
    // It has a link that can be trusted (CountsAsConverted): a file that may be cut short (the
    // warning truncated) still shows its link, but counts as failed, so that no run that met
    // one ends as if all went well.
    bool Converted() const { return CountsAsConverted(facts.outcome); }
};

// The report of a file named `path` from its facts, with `options`; a store that keeps the facts
// makes it again without the file. Never throws: out of memory gives the report of that failure.
[[nodiscard]] FileReport ReportOf(std::string path, TorrentFacts facts, const ReportOptions& options = {});
// The report of a file that failed with `failure` alone (such as out-of-memory).
[[nodiscard]] FileReport FailedReport(std::string path, LoadFailure failure);

// Loads `path` once. Safe on any thread.
[[nodiscard]] FileReport ReportFile(const std::string& path, const ReportOptions& options = {});
// Loads the file `name` of the open folder `dirFd` (opened with openat; AT_FDCWD: the working
// folder) once; the report names it `path`, the path the user knows it by.
[[nodiscard]] FileReport ReportFileAt(int dirFd, const std::string& name, const std::string& path,
                                      const ReportOptions& options = {});
// Loads the bytes of the open stream `fd` (standard input, a pipe, a FIFO), read to its end, at
// most kMaxFileSize of them; the report names it `path`. `fd` stays open.
[[nodiscard]] FileReport ReportStream(int fd, const std::string& path, const ReportOptions& options = {});

// "v1", "v2" (the second format alone) or "hybrid".
[[nodiscard]] const char* VersionName(TorrentVersion version);
