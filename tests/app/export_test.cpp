// The export formats, the whole-or-nothing save with each way it can fail, and the QR matrix,
// without widgets.
#include "app/export/export_formats.h"
#include "app/export/qr_code.h"
#include "app/export/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/archive_writer.h"
#include "tests/support/counting_heap.h"
#include "tests/support/settled_clock.h"
#include "tests/walk/temp_tree.h"

namespace {

const std::string kLinkA = "magnet:?xt=urn:btih:cb8556ff088c9ac4130448ec9c9dcf017e864b04";
const std::string kLinkB = "magnet:?xt=urn:btih:5c8195fb5b9a6ad63c6e80a0607e9c0fb2b66d89";
const std::string kBare = "magnet:?xt=urn:btih:";

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What the shell command writes on its standard output.
std::string OutputOf(const std::string& command)
{
    std::string out;
    FILE* program = popen(command.c_str(), "r");
    if (program == nullptr)
        return out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, program)) > 0;)
        out.append(buffer, got);
    pclose(program);
    return out;
}

// The rows of the lower list as a batch leaves them: a loaded file, a failed one whose path and
// name need quoting, a copy of the first named in GBK, and a second torrent.
RowTable SampleRows()
{
    RowTable rows(3, 2);
    auto add = [&rows](const std::string& path, const std::string& name, const std::string& link, LinkDetails details) {
        const int row = rows.AppendRow();
        rows.SetCell(row, 0, path);
        rows.SetCell(row, 1, name);
        rows.SetCell(row, 2, link);
        rows.SetDetails(row, details);
    };
    add("/t/a.torrent", "alpha", kLinkA, {kLinkA + "&dn=alpha&xl=1", "", 1, false});
    add("/t/逗号,\"引号\".torrent", "", kBare, {kBare, "无法打开此文件：文件或文件夹不存在。", 0, true});
    add("/t/\xbc\xcd\xc2\xbc\xc6\xac.torrent", "多\r\n行", kLinkA, {kLinkA + "&dn=alpha&xl=1", "", 1, false});
    add("/t/b.torrent", "beta", kLinkB, {kLinkB + "&dn=beta&xl=3000000000", "", 3000000000, false});
    return rows;
}

TEST(ExportRows, TextHoldsTheValidLinksOncePerLine)
{
    const ExportText text = ExportRows(SampleRows(), ExportFormat::Text);
    EXPECT_EQ(text.bytes, kLinkA + "\n" + kLinkB + "\n");
    EXPECT_EQ(text.count, 2);
}

TEST(ExportRows, CsvHoldsEveryRowWithItsStatusQuotedAsRfc4180Says)
{
    const ExportText csv = ExportRows(SampleRows(), ExportFormat::Csv);
    const std::string expected = "\xEF\xBB\xBF"
                                 "路径,名称,磁力链接,完整链接,大小,状态\r\n"
                                 "/t/a.torrent,alpha," +
                                 kLinkA + "," + kLinkA +
                                 "&dn=alpha&xl=1,1,成功\r\n"
                                 "\"/t/逗号,\"\"引号\"\".torrent\",," +
                                 kBare + "," + kBare +
                                 ",,失败：无法打开此文件：文件或文件夹不存在。\r\n"
                                 "/t/纪录片.torrent,\"多\r\n行\"," +
                                 kLinkA + "," + kLinkA +
                                 "&dn=alpha&xl=1,1,重复：与第 1 行相同\r\n"
                                 "/t/b.torrent,beta," +
                                 kLinkB + "," + kLinkB + "&dn=beta&xl=3000000000,3000000000,成功\r\n";
    EXPECT_EQ(csv.bytes, expected);
    EXPECT_EQ(csv.count, 4);

    const ExportText empty = ExportRows(RowTable(3, 2), ExportFormat::Csv);
    EXPECT_EQ(empty.bytes, "\xEF\xBB\xBF路径,名称,磁力链接,完整链接,大小,状态\r\n");
}

// A name or path a spreadsheet would run as a formula gets a leading ' in the CSV, before any
// quoting; the other formats keep the exact text.
TEST(ExportRows, CsvCellsThatReadAsFormulasStayText)
{
    struct Case {
        std::string text;
        std::string cell;
    };
    const Case cases[] = {
        {"=HYPERLINK(\"http://evil.example/x\",\"click me\")",
         "\"'=HYPERLINK(\"\"http://evil.example/x\"\",\"\"click me\"\")\""},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(1,2)", "\"'@SUM(1,2)\""},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"a=1+2", "a=1+2"},
        {"'quoted", "'quoted"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RowTable rows(3, 2);
        const int row = rows.AppendRow();
        rows.SetCell(row, 0, c.text);
        rows.SetCell(row, 1, c.text);
        rows.SetCell(row, 2, kLinkA);
        rows.SetDetails(row, {kLinkA, "", 1, false});
        const std::string csv = ExportRows(rows, ExportFormat::Csv).bytes;
        const std::string record = csv.substr(csv.find("\r\n") + 2);
        EXPECT_EQ(record, c.cell + "," + c.cell + "," + kLinkA + "," + kLinkA + ",1,成功\r\n");
    }
}

// Row for row, the line `btmagnet-cli --format=json` writes for the row's file: loaded, named
// in GBK, broken, missing, multi-file, v2-only, and the same file twice.
TEST(ExportRows, JsonLinesAreTheCommandLinesLinesForEachRowsFile)
{
    CountingHeap heap;
    TempTree tree;
    const std::string gbkName = "\xbc\xcd\xc2\xbc\xc6\xac.torrent";  // 纪录片.torrent in GBK
    tree.File("a.torrent", TorrentBytes("alpha"));
    tree.File(gbkName, TorrentBytes("gamma"));
    tree.File("bad.torrent", "not bencode");
    const std::string fixtures = BTMAGNET_TORRENT_FIXTURES;
    const std::vector<std::string> paths = {
        tree.Path("a.torrent"),
        tree.Path(gbkName),
        tree.Path("bad.torrent"),
        tree.Path("missing.torrent"),
        fixtures + "/data/multi_nested.torrent",
        fixtures + "/links/lt_v2_only.torrent",
        tree.Path("a.torrent"),
    };
    RowTable rows(3, 2, 0);
    // The program judges the files by the tests' settled clock, as the rows were.
    std::string command = std::string("BTMAGNET_CLI_NOW=") + kSettledNowText + " " + BTMAGNET_CLI + " --format=json";
    for (const std::string& path : paths) {
        rows.SetCell(rows.AppendRow(), 0, path);
        command += " '" + path + "'";  // no path here has a quote in it
    }
    const ExportText lines = ExportRows(rows, ExportFormat::JsonLines);
    EXPECT_EQ(lines.count, 7);
    EXPECT_EQ(CountingHeap::Outstanding(), 0);

    const std::string expected = OutputOf(command);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 7);
    EXPECT_EQ(lines.bytes, expected);
}

// Rows of an archive's members: their lines are read again from the archive, never from their
// paths, which name no file; the lines are the command line's --archives lines. A member the
// archive no longer holds gets the line of a file that cannot be opened.
TEST(ExportRows, JsonLinesOfArchiveMembersReadTheArchiveAgain)
{
    CountingHeap heap;
    TempTree tree;
    tree.File("a.torrent", TorrentBytes("alpha"));
    const std::string zip = tree.Path("pack.zip");
    tree.File(
        "pack.zip",
        *ArchiveBytes("zip", "none",
                      {{"x/b.torrent", TorrentBytes("beta")}, {"notes.txt", "x"}, {"bad.torrent", "not bencode"}}));
    // A folder "pack.zip!" whose file a member's path would open by mistake.
    tree.File("pack.zip!/x/b.torrent", TorrentBytes("gamma"));
    RowTable rows(3, 2, 0);
    const auto add = [&rows](const std::string& path, uint32_t archivePathSize) {
        const int row = rows.AppendRow();
        rows.SetCell(row, 0, path);
        LinkDetails details;
        details.archivePathSize = archivePathSize;
        rows.SetDetails(row, details);
    };
    add(tree.Path("a.torrent"), 0);
    add(zip + "!/x/b.torrent", uint32_t(zip.size()));
    add(zip + "!/bad.torrent", uint32_t(zip.size()));
    const ExportText lines = ExportRows(rows, ExportFormat::JsonLines);
    EXPECT_EQ(lines.count, 3);

    const std::string command = std::string("BTMAGNET_CLI_NOW=") + kSettledNowText + " " + BTMAGNET_CLI +
                                " --archives --format=json --jobs 1 '" + tree.Path("a.torrent") + "' '" + zip + "'";
    const std::string expected = OutputOf(command);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3);
    EXPECT_EQ(lines.bytes, expected);

    add(zip + "!/gone.torrent", uint32_t(zip.size()));
    const std::string withGone = ExportRows(rows, ExportFormat::JsonLines).bytes;
    const std::string last = withGone.substr(expected.size());
    EXPECT_TRUE(last.starts_with("{\"path\":\"" + zip + "!/gone.torrent\"")) << last;
    EXPECT_NE(last.find("\"failure\":{\"code\":\"cannot-open\""), std::string::npos) << last;
    EXPECT_TRUE(last.ends_with(",\"archive\":\"" + zip + "\",\"member\":\"gone.torrent\"}\n")) << last;
}

TEST(ResolveExportTarget, TheNameDecidesElseTheChosenFilter)
{
    struct Case {
        std::string path;
        ExportFormat chosen;
        std::string written;
        ExportFormat format;
    };
    const Case cases[] = {
        {"/t/list", ExportFormat::Text, "/t/list.txt", ExportFormat::Text},
        {"/t/list", ExportFormat::Csv, "/t/list.csv", ExportFormat::Csv},
        {"/t/list.CSV", ExportFormat::Text, "/t/list.CSV", ExportFormat::Csv},
        {"/t/list.txt", ExportFormat::Csv, "/t/list.txt", ExportFormat::Text},
        {"/t/list.dat", ExportFormat::Csv, "/t/list.dat", ExportFormat::Csv},
        {"/t/list", ExportFormat::JsonLines, "/t/list.jsonl", ExportFormat::JsonLines},
        {"/t/list.JSONL", ExportFormat::Text, "/t/list.JSONL", ExportFormat::JsonLines},
        {"/t/list.json", ExportFormat::Csv, "/t/list.json", ExportFormat::Csv},
        {"/t/.links", ExportFormat::Text, "/t/.links.txt", ExportFormat::Text},
        {"/t/v1.2/list", ExportFormat::Csv, "/t/v1.2/list.csv", ExportFormat::Csv},
    };
    for (const Case& c : cases) {
        const ExportTarget target = ResolveExportTarget(c.path, c.chosen);
        EXPECT_EQ(target.path, c.written) << c.path;
        EXPECT_EQ(target.format, c.format) << c.path;
    }
}

class SaveWholeTest : public ::testing::Test {
protected:
    void SetUp() override { oldMask_ = umask(022); }
    void TearDown() override { umask(oldMask_); }
    // The names in the tree's root: no temporary file may be left behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tree.Root()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t Mode(const std::string& path)
    {
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }

    TempTree tree;

private:
    mode_t oldMask_ = 0;
};

TEST_F(SaveWholeTest, WritesANewFileOrReplacesTheOldOneKeepingItsPermissions)
{
    const SaveOutcome created = SaveWhole(tree.Path("new.txt"), "links\n");
    EXPECT_TRUE(created.saved) << created.problem;
    EXPECT_EQ(Read(tree.Path("new.txt")), "links\n");
    EXPECT_EQ(Mode(tree.Path("new.txt")), 0644u);

    tree.File("old.csv", "old content");
    chmod(tree.Path("old.csv").c_str(), 0600);
    EXPECT_TRUE(SaveWhole(tree.Path("old.csv"), "new").saved);
    EXPECT_EQ(Read(tree.Path("old.csv")), "new");
    EXPECT_EQ(Mode(tree.Path("old.csv")), 0600u);

    // Through a symbolic link the file behind it is replaced; the link stays.
    tree.File("real/target.txt", "old");
    tree.Link("link.txt", tree.Path("real/target.txt"));
    EXPECT_TRUE(SaveWhole(tree.Path("link.txt"), "through the link").saved);
    EXPECT_TRUE(std::filesystem::is_symlink(tree.Path("link.txt")));
    EXPECT_EQ(Read(tree.Path("real/target.txt")), "through the link");
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.txt", "new.txt", "old.csv", "real"}));
}

// Each failure says why in Chinese and leaves what was there as it was, with nothing beside it.
TEST_F(SaveWholeTest, FailuresSayWhyAndLeaveTheOldFileAsItWas)
{
    tree.File("old.txt", "old content");
    tree.Folder("folder.txt");
    tree.File("a file", "");
    tree.Fifo("fifo.txt");
    struct Case {
        std::string path;
        std::string problem;
    };
    const Case cases[] = {
        {tree.Path("line\nbreak.txt"), "文件名中有换行符，请换一个文件名。"},
        {tree.Path("folder.txt"), "已有同名的文件夹。"},
        {tree.Path("fifo.txt"), "已有同名的文件，但它不是普通文件。"},
        {tree.Path("gone/list.txt"), "文件夹不存在。"},
        {tree.Path("a file/list.txt"), "路径中有一部分不是文件夹。"},
    };
    for (const Case& c : cases) {
        const SaveOutcome outcome = SaveWhole(c.path, "new content");
        EXPECT_FALSE(outcome.saved) << c.path;
        EXPECT_EQ(outcome.problem, c.problem) << c.path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(tree.Path("folder.txt")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a file", "fifo.txt", "folder.txt", "old.txt"}));
}

// The disk fills up while the file is written: the write fails (here at a file size limit,
// which the kernel reports as a disk does), and the old file keeps every byte.
TEST_F(SaveWholeTest, AWriteThatFailsHalfwayLeavesTheOldFileWhole)
{
    tree.File("old.txt", "old content");
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
    rlimit limited = before;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const SaveOutcome outcome = SaveWhole(tree.Path("old.txt"), std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.problem, "文件超出了允许的大小。");
    EXPECT_EQ(Read(tree.Path("old.txt")), "old content");
    EXPECT_EQ(Names(), std::vector<std::string>{"old.txt"});
}

TEST_F(SaveWholeTest, AFolderWithoutWritePermissionKeepsItsFile)
{
    tree.File("locked/old.txt", "old content");
    chmod(tree.Path("locked").c_str(), 0555);
    const int result = RunWithoutPrivileges([&] {
        const SaveOutcome outcome = SaveWhole(tree.Path("locked/old.txt"), "new content");
        return !outcome.saved && outcome.problem == "没有在此文件夹中写入的权限。" &&
               Read(tree.Path("locked/old.txt")) == "old content" &&
               std::distance(std::filesystem::directory_iterator(tree.Path("locked")),
                             std::filesystem::directory_iterator()) == 1;
    });
    if (result == 77)
        GTEST_SKIP() << "cannot drop root's privileges here";
    EXPECT_EQ(result, 0);
}

TEST(QrMatrixOf, GivesTheModulesOfALinkAndNothingForTooLongAText)
{
    const std::optional<QrMatrix> matrix = QrMatrixOf(kLinkA);
    ASSERT_TRUE(matrix.has_value());
    // 60 bytes at level M need version 4: 33 modules a side.
    EXPECT_EQ(matrix->width, 33);
    // The finder pattern in the top-left corner: a dark ring, a light ring, a dark 3 × 3 centre.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(matrix->Dark(i, 0) && matrix->Dark(0, i) && matrix->Dark(6, i) && matrix->Dark(i, 6)) << i;
    }
    EXPECT_FALSE(matrix->Dark(1, 1));
    EXPECT_TRUE(matrix->Dark(3, 3));

    EXPECT_FALSE(QrMatrixOf("").has_value());
    EXPECT_FALSE(QrMatrixOf(std::string(2400, 'x')).has_value());  // a version 40 code at M holds 2,331
    EXPECT_FALSE(QrMatrixOf(std::string(100000, 'x')).has_value());
}

}  // namespace
