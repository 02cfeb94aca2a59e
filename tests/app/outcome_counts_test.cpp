// One rule for how a file counts, in both programs: each kind of file is converted or failed
// alike in the window's rows and summary line and in btmagnet-cli's summary line, exit status
// and JSON "failure", whatever its warnings.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/rows/row_table.h"
#include "app/rows/row_texts.h"
#include "app/workflow/converted_file.h"
#include "tests/cli/run_program.h"
#include "tests/support/counting_heap.h"
#include "tests/walk/temp_tree.h"

namespace {

std::string KindBytes(const std::string& name)
{
    // Reads a fixture whole from the kind fixtures folder; a file that cannot be opened gives an
    // empty string.
    std::ifstream in(std::string(BTMAGNET_KIND_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OutcomeCounts, BothProgramsCountEachKindOfFileAlike)
{
    CountingHeap heap;
    TempTree tree;
    const std::string whole = TorrentBytes("alpha");
    struct Case {
        std::string file;
        std::string bytes;
        bool converted;
        std::string failure;  // the JSON's, "null" or its code
    };
    // Each file is judged twice: once through ConvertFile for the window's row and once by
    // btmagnet-cli on that file alone.
    const Case cases[] = {
        {"good.torrent", whole, true, "null"},
        {"cut-short.torrent", whole.substr(0, whole.size() - 1), false, "truncated"},
        {"no-info.torrent", "d8:announce3:urle", false, "no-info"},
        {"broken.torrent", "not bencode", false, "not-bencode"},
        {"empty.torrent", "", false, "empty-file"},
        // Warnings alone do not fail a file.
        {"passkey.torrent", KindBytes("private_passkey.torrent"), true, "null"},
        {"stub.torrent", KindBytes("magnet_stub.torrent"), true, "null"},
        {"mismatch.torrent", KindBytes("hybrid_mismatch.torrent"), true, "null"},
    };
    // Only the link column and the details are filled; the summary check below reads its counts
    // from this table.
    RowTable rows(3, 2);
    int converted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tree.File("all/" + c.file, c.bytes);
        const std::string path = tree.Path("all/" + c.file);
        const ConvertedFile row = ConvertFile(path);
        EXPECT_EQ(row.failed, !c.converted);
        const int added = rows.AppendRow();
        rows.SetCell(added, 2, row.link);
        rows.SetDetails(added, {row.fullLink, row.problem, row.size, row.failed});
        converted += c.converted ? 1 : 0;

        // One file per run, so the summary always reads 1 files, and the exit status is 1 exactly
        // when that file failed.
        const ProgramResult cli = RunProgram(BTMAGNET_CLI, {"--format=json", "--summary", path});
        EXPECT_EQ(cli.status, c.converted ? 0 : 1);
        EXPECT_NE(cli.err.find(c.converted ? "1 files, 1 converted, 0 failed" : "1 files, 0 converted, 1 failed"),
                  std::string::npos)
            << cli.err;
        // For a failure, only the object's opening up to its code is matched, so fields after the
        // code are not checked.
        const std::string failure = c.failure == "null" ? "\"failure\":null" : "\"failure\":{\"code\":\"" + c.failure;
        EXPECT_NE(cli.out.find(failure), std::string::npos) << cli.out;
    }
    const int files = int(std::size(cases));
    // Four of the eight cases convert, so this expects 共 8 个文件：成功 4 个，失败 4 个，重复 0 个.
    EXPECT_EQ(SummaryText(rows.Count()), "共 " + std::to_string(files) + " 个文件：成功 " + std::to_string(converted) +
                                             " 个，失败 " + std::to_string(files - converted) + " 个，重复 0 个");
    // The whole folder in one run: any failed file makes the status 1, and the totals must equal
    // the per-file counts above.
    const ProgramResult all = RunProgram(BTMAGNET_CLI, {"--summary", tree.Path("all")});
    EXPECT_EQ(all.status, 1);
    EXPECT_NE(all.err.find("btmagnet-cli: " + std::to_string(files) + " files, " + std::to_string(converted) +
                           " converted, " + std::to_string(files - converted) + " failed, 0 duplicates\n"),
              std::string::npos)
        << all.err;
}

}  // namespace
