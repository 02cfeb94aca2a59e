// What one file gives its rows: the links, and the sentence that says why it did not load.
#include "app/workflow/converted_file.h"

#include <gtest/gtest.h>

#include <string>

#include "app/workflow/load_problem.h"
#include "tests/app/fake_environment.h"
#include "tests/support/counting_heap.h"
#include "tests/walk/temp_tree.h"

namespace {

const std::string kBareLink = "magnet:?xt=urn:btih:";

class ConvertedFileTest : public ::testing::Test {
protected:
    CountingHeap heap;
    TempTree tree;
};

TEST_F(ConvertedFileTest, ALoadedFileHasItsNameAndLinksAndNoProblem)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    const ConvertedFile converted = ConvertFile(tree.Path("a.torrent"));
    EXPECT_EQ(converted.path, tree.Path("a.torrent"));
    EXPECT_EQ(converted.name, "alpha");
    EXPECT_EQ(converted.link, "magnet:?xt=urn:btih:cb8556ff088c9ac4130448ec9c9dcf017e864b04");
    EXPECT_EQ(converted.fullLink, converted.link + "&dn=alpha&xl=1");
    EXPECT_EQ(converted.problem, "");
    EXPECT_EQ(CountingHeap::Outstanding(), 0);
}

// Each way a file fails, as the user meets it: the bare link and one sentence saying why.
TEST_F(ConvertedFileTest, AFileThatDoesNotLoadSaysWhy)
{
    tree.File("broken.torrent", "d4:infod6:lengthi1e4:name5:al");  // cut off inside the name
    tree.File("list.torrent", "li1ei2ee");
    tree.Folder("folder.torrent");
    struct Case {
        const char* file;
        const char* problem;
    };
    const Case cases[] = {
        {"missing.torrent", "无法打开此文件：文件或文件夹不存在。"},
        // decoding stops at the string that runs past the end, "5:al" at byte 25
        {"broken.torrent", "文件不是种子文件的编码格式（B编码），解码停在第 25 字节。"},
        {"list.torrent", "文件的顶层不是字典，不是种子文件。"},
        {"folder.torrent", "这不是普通文件，无法读取。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ConvertedFile converted = ConvertFile(tree.Path(c.file));
        EXPECT_EQ(converted.path, tree.Path(c.file));
        EXPECT_EQ(converted.name, "");
        EXPECT_EQ(converted.link, kBareLink);
        EXPECT_EQ(converted.fullLink, kBareLink);
        EXPECT_EQ(converted.problem, c.problem);
    }
    EXPECT_EQ(CountingHeap::Outstanding(), 0);
}

TEST_F(ConvertedFileTest, AFileWithoutAnInfoDictionaryLoadsWithAWarning)
{
    tree.File("no-info.torrent", "d8:announce25:http://t.example/announcee");
    const ConvertedFile converted = ConvertFile(tree.Path("no-info.torrent"));
    EXPECT_EQ(converted.problem, "注意：文件中没有 info 字典，此链接不指向任何种子。");
    EXPECT_EQ(converted.link.rfind(kBareLink, 0), 0u) << converted.link;
}

// The size is the content's, as the command line gives it (a v2-only torrent has no v1 length:
// its file tree's); a failure is a file that did not load or has no info dictionary.
TEST_F(ConvertedFileTest, KeepsTheSizeAndWhetherTheFileFailed)
{
    const std::string fixtures = BTMAGNET_TORRENT_FIXTURES;
    struct Case {
        std::string path;
        int64_t size;  // the xl of the fixture's recorded full link (links/FULL_LINKS.txt)
        bool failed;
    };
    tree.File("no-info.torrent", "d8:announce22:http://t.example/annee");
    const Case cases[] = {
        {fixtures + "/links/lt_v1.torrent", 45000, false},
        {fixtures + "/links/lt_v2_only.torrent", 50000, false},
        {tree.Path("no-info.torrent"), 0, true},
        {tree.Path("missing.torrent"), 0, true},
    };
    for (const Case& c : cases) {
        const ConvertedFile converted = ConvertFile(c.path);
        EXPECT_EQ(converted.size, c.size) << c.path;
        EXPECT_EQ(converted.failed, c.failed) << c.path;
    }
    EXPECT_EQ(CountingHeap::Outstanding(), 0);
}

// The rows of a file that did not load carry the problem beside the lower row.
TEST_F(ConvertedFileTest, TheRowsKeepTheFullLinkAndTheProblem)
{
    tree.File("a.torrent", TorrentBytes("alpha"));
    FakeEnvironment environment;
    AppendRows(environment, ConvertFile(tree.Path("a.torrent")));
    AppendRows(environment, ConvertFile(tree.Path("missing.torrent")));
    ASSERT_EQ(environment.links.size(), 2u);
    ASSERT_EQ(environment.linkDetails.size(), 2u);
    EXPECT_EQ(environment.linkDetails[0].fullLink, environment.links[0][2] + "&dn=alpha&xl=1");
    EXPECT_EQ(environment.linkDetails[0].problem, "");
    EXPECT_EQ(environment.links[1], (FakeEnvironment::Row{tree.Path("missing.torrent"), "", kBareLink}));
    EXPECT_EQ(environment.linkDetails[1].fullLink, kBareLink);
    EXPECT_EQ(environment.linkDetails[1].problem, "无法打开此文件：文件或文件夹不存在。");
}

// Every reason has its own sentence, with the figures a user needs.
TEST(LoadProblem, GivesOneSentencePerReason)
{
    struct Case {
        LoadOutcome outcome;
        const char* sentence;
    };
    const Case cases[] = {
        {{LoadFailure::None}, ""},
        {{LoadFailure::CannotOpen, EACCES}, "无法打开此文件：没有读取权限。"},
        {{LoadFailure::CannotOpen, 0}, "无法打开此文件。"},
        {{LoadFailure::CannotOpen, EXDEV}, "无法打开此文件：系统错误 18（Invalid cross-device link）。"},
        {{LoadFailure::NotRegularFile}, "这不是普通文件，无法读取。"},
        {{LoadFailure::TooLarge}, "文件大于 100 MiB，不是种子文件，没有读取。"},
        {{LoadFailure::ReadError, EIO}, "读取文件时出错：输入/输出错误。"},
        {{LoadFailure::ChangedWhileRead}, "读取时文件发生了变化（可能正在写入），没有转换。"},
        {{LoadFailure::EmptyFile}, "文件是空的，不是种子文件。"},
        {{LoadFailure::HtmlPage}, "这是一个网页（HTML），不是种子文件：下载出错了。"},
        {{LoadFailure::AppleDouble}, "这是 macOS 的 AppleDouble 文件（以“._”开头的附属文件），不是种子文件。"},
        {{LoadFailure::DuplicateKey, 0, 12345}, "文件中的字典有重复的键（第 12,345 字节），不是有效的种子文件。"},
        {{LoadFailure::NotBencode, 0, 1234567}, "文件不是种子文件的编码格式（B编码），解码停在第 1,234,567 字节。"},
        {{LoadFailure::NotBencode, 0, -1}, "文件不是种子文件的编码格式（B编码）。"},
        {{LoadFailure::TooDeep}, "文件的列表和字典嵌套超过 100 层，没有读取。"},
        {{LoadFailure::TooManyValues}, "文件包含的值超过 10,000,000 个，没有读取。"},
        {{LoadFailure::OverBudget}, "解码此文件所需的工作量远超其大小应有的，没有读取。"},
        {{LoadFailure::OutOfMemory}, "内存不足，无法读取此文件。"},
        {{LoadFailure::NotDictionary}, "文件的顶层不是字典，不是种子文件。"},
        {{LoadFailure::NoInfoDictionary}, "注意：文件中没有 info 字典，此链接不指向任何种子。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadProblem(c.outcome), c.sentence) << FailureCode(c.outcome.failure);
}

// A file that loaded says each of its warnings on a line of its own, after the no-info warning.
TEST(LoadProblem, WarningsOfAFileThatLoaded)
{
    const std::string truncated =
        "注意：文件在一个未写完的值中结束，可能不完整（下载未完成或仍在写入），此链接可能不指向任何种子。";
    LoadOutcome outcome;
    outcome.warnings.Add(LoadWarning::Truncated);
    EXPECT_EQ(LoadProblem(outcome), truncated);
    outcome.failure = LoadFailure::NoInfoDictionary;
    EXPECT_EQ(LoadProblem(outcome), "注意：文件中没有 info 字典，此链接不指向任何种子。\n" + truncated);
    EXPECT_EQ(WarningProblem(LoadWarning::RecentlyModified, outcome), "注意：此文件刚刚被修改过，可能仍在写入中。");
}

}  // namespace
