// What the command line writes for a file with a warning: the link formats still print its
// link, standard error says why it may be wrong, and a file that may be cut short makes the run
// fail; JSON and TSV carry the warning's code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cli/report_format.h"
#include "report/report_lines.h"
#include "tests/torrent/temp_file.h"
#include "torrent/record/host_heap.h"

namespace {

const std::string kFixtures = BTMAGNET_FIXTURES;

std::string FixtureBytes(const std::string& name)
{
    std::ifstream in(kFixtures + "/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OutputLines, AFileCutShortPrintsItsLinkAndFails)
{
    RegisterHostHeap(ProcessHostHeap());
    const std::string whole = FixtureBytes("single_file.torrent");
    const TempFile cut(whole.substr(0, whole.size() - 1));  // the top level's "e" missing
    const FileReport report = ReportFile(cut.path());
    const std::string link = "magnet:?xt=urn:btih:bb1e98d545112ab13cc9ca72460056e32cc32dbc";
    EXPECT_TRUE(report.HasLink());
    EXPECT_FALSE(report.Converted());
    EXPECT_EQ(OutputLine(report, OutputFormat::Link, false), link + "\n");
    EXPECT_EQ(ErrorLine(report, true),
              "btmagnet-cli: " + cut.path() +
                  ": warning: the file ends inside an unfinished value: it may be cut short, and "
                  "its link may name no torrent\n");
    // As it counts as failed, JSON and TSV say why, beside its link.
    const std::string reason =
        "the file ends inside an unfinished value: it may be cut short, and its link may name no torrent";
    const std::string json = OutputLine(report, OutputFormat::Json, false);
    EXPECT_NE(json.find("\"link\":\"" + link + "\""), std::string::npos) << json;
    EXPECT_NE(
        json.find("\"failure\":{\"code\":\"truncated\",\"reason\":\"" + reason + "\"},\"warnings\":[\"truncated\"]}\n"),
        std::string::npos)
        << json;
    EXPECT_EQ(OutputLine(report, OutputFormat::Tsv, false),
              cut.path() + "\tnotes.txt\t" + link + "\t" + reason + "\ttruncated\n");
}

TEST(OutputLines, AWholeFileAndOneThatDidNotLoad)
{
    RegisterHostHeap(ProcessHostHeap());
    const FileReport whole = ReportFile(kFixtures + "/data/single_file.torrent");
    EXPECT_TRUE(whole.Converted());
    EXPECT_EQ(ErrorLine(whole, true), "");
    const FileReport missing = ReportFile("/nonexistent/x.torrent");
    EXPECT_FALSE(missing.HasLink());
    EXPECT_EQ(OutputLine(missing, OutputFormat::Link, true), "");
    EXPECT_EQ(ErrorLine(missing, true),
              "btmagnet-cli: /nonexistent/x.torrent: cannot open: No such file or directory\n");
}

}  // namespace
