// A torrent read from a stream (standard input, a pipe) reports exactly what the same bytes
// report as a file, failures and warnings included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "report/file_report.h"
#include "report/report_lines.h"
#include "tests/support/temp_tree.h"
#include "torrent/record/host_heap.h"

namespace {

const std::string kFixtures = BTMAGNET_TORRENT_FIXTURES;

std::string Fixture(const char* name)
{
    std::ifstream file(kFixtures + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A pipe that holds `bytes` (small enough for the pipe's buffer) and has no writer left.
int PipeHolding(const std::string& bytes)
{
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    return ends[0];
}

TEST(ReportStream, TheSameLinesAsAFileOfTheSameBytes)
{
    RegisterHostHeap(ProcessHostHeap());
    struct Case {
        const char* name;
        std::string bytes;
        bool converts;
    };
    const Case cases[] = {
        {"multi-file", Fixture("multi_nested.torrent"), true},
        {"web seeds", Fixture("web_seeds.torrent"), true},
        {"non-canonical info", Fixture("unsorted_keys.torrent"), true},
        {"empty", "", false},
        {"no info", "d3:fooi1ee", false},
        {"a list", "li1ee", false},
        {"cut short", Fixture("single_file.torrent").substr(0, 200), false},
    };
    const TempTree tree;
    const std::filesystem::path file = tree.Path("stream-report.torrent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary) << c.bytes;
        const int fd = PipeHolding(c.bytes);
        const FileReport fromStream = ReportStream(fd, file.string());
        ::close(fd);
        EXPECT_EQ(fromStream.Converted(), c.converts);
        EXPECT_EQ(JsonLine(fromStream), JsonLine(ReportFile(file.string())));
    }
}

}  // namespace
