// A load's facts as bytes and back, as a catalog keeps them: every fixture's facts come back
// equal and give the same lines with any options, and bytes that FactsToBytes does not write are
// refused, whatever was cut, added or changed.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "report/file_report.h"
#include "report/report_lines.h"
#include "torrent/load/facts_bytes.h"

namespace {

const std::string kFixtures = BTMAGNET_TORRENT_FIXTURES;
const std::string kKinds = BTMAGNET_KIND_FIXTURES;

// Every torrent fixture: v1, hybrid, v2-only, not canonical, code pages, private, negative
// lengths, padding, a magnet stub, files that do not load; and a path that names no file.
std::vector<std::string> FixtureFiles()
{
    std::vector<std::string> paths{"/nonexistent/x.torrent"};
    for (const std::string& folder : {kFixtures, kFixtures + "/../links", kKinds}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".torrent")
                paths.push_back(entry.path().string());
    }
    return paths;
}

std::vector<ReportOptions> SomeOptions()
{
    std::vector<ReportOptions> options(3);
    options[1].codePage = "BIG5";
    options[1].links.storedHash = true;
    options[2].links.trackers = false;
    options[2].links.extraTrackers = {"http://extra.example.org/announce"};
    return options;
}

// Everything the lines of a report say, the warnings' sentences included.
std::string Lines(const FileReport& report)
{
    std::string lines = JsonLine(report) + TsvLine(report, true) + TsvLine(report, false);
    for (const LoadWarning warning : report.outcome().warnings)
        lines += DescribeWarning(warning, report.outcome()) + '\n';
    return lines;
}

TEST(FactsBytes, EveryFixtureComesBackWithTheSameLines)
{
    const std::vector<std::string> paths = FixtureFiles();
    ASSERT_GT(paths.size(), 25u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const TorrentFacts facts = LoadFactsAt(AT_FDCWD, path.c_str());
        const std::string bytes = FactsToBytes(facts);
        const std::optional<TorrentFacts> back = FactsFromBytes(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == facts);
        EXPECT_EQ(FactsToBytes(*back), bytes);
        for (const ReportOptions& options : SomeOptions())
            EXPECT_EQ(Lines(ReportOf(path, *back, options)), Lines(ReportFile(path, options)));
        // Without the files: the same facts but an empty file table, the same TSV lines.
        std::optional<TorrentFacts> withoutFiles = FactsFromBytes(bytes, FactsReading::WithoutFiles);
        ASSERT_TRUE(withoutFiles.has_value());
        EXPECT_TRUE(withoutFiles->files.empty());
        withoutFiles->files = facts.files;
        EXPECT_TRUE(*withoutFiles == facts);
        const FileReport whole = ReportOf(path, *back);
        const FileReport partial = ReportOf(path, *FactsFromBytes(bytes, FactsReading::WithoutFiles));
        EXPECT_EQ(TsvLine(partial, true) + TsvLine(partial, false), TsvLine(whole, true) + TsvLine(whole, false));
        // A load without the files finds the same facts but them.
        TorrentFacts loadedWithout = LoadFactsAt(AT_FDCWD, path.c_str(), FactsReading::WithoutFiles);
        EXPECT_TRUE(loadedWithout.files.empty());
        loadedWithout.files = facts.files;
        EXPECT_TRUE(loadedWithout == facts);
    }
}

// A file that failed keeps only its outcome: the format number, the failure's code, the system
// error and offset (zigzag varints) and no warnings.
TEST(FactsBytes, AFailureInAFewBytes)
{
    const std::string bytes = FactsToBytes(LoadFactsAt(AT_FDCWD, "/nonexistent/x.torrent"));
    EXPECT_EQ(bytes, std::string("\x01\x0b"
                                 "cannot-open\x04\x01\x00",
                                 16));
    const std::optional<TorrentFacts> back = FactsFromBytes(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->outcome.failure, LoadFailure::CannotOpen);
    EXPECT_EQ(back->outcome.systemError, ENOENT);
}

TEST(FactsBytes, RefusesWhatNoWriterWrites)
{
    const std::string failed("\x01\x0b"
                             "cannot-open\x04\x01",
                             15);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"a later format", "\x02" + failed.substr(1) + '\0'},
        {"an unknown failure", std::string("\x01\x05"
                                           "bogus\x04\x01\x00",
                                           10)},
        {"a varint longer than it needs", failed.substr(0, 13) + std::string("\x84\x00\x01\x00", 4)},
        {"a varint past 64 bits", failed.substr(0, 13) + std::string(10, '\xff') + std::string("\x01\x01\x00", 3)},
        {"a count past the end", failed + "\x05"},
        {"an unknown warning", failed + "\x01\x04oops"},
        {"a warning twice", failed + "\x02\x09truncated\x09truncated"},
        {"not-canonical without the stored hash", failed + "\x01\x0dnot-canonical"},
        {"a byte after the end", failed + '\0' + '\0'},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(FactsFromBytes(c.bytes).has_value()) << c.what;
    EXPECT_TRUE(FactsFromBytes(failed + '\0').has_value());
}

// The facts of a hybrid that is not canonical hold every kind of field. Any part of its bytes is
// refused, and a changed byte either is refused or reads as facts that write those same bytes:
// no two byte strings read as the same facts.
TEST(FactsBytes, CutOrChangedBytesAreRefusedOrReadBackExactly)
{
    std::vector<TorrentFacts> rich;
    for (const char* name : {"/../links/lt_hybrid.torrent", "/unsorted_keys.torrent", "/multi_nested.torrent"})
        rich.push_back(LoadFactsAt(AT_FDCWD, (kFixtures + name).c_str()));
    rich.push_back(LoadFactsAt(AT_FDCWD, (kKinds + "/magnet_stub.torrent").c_str()));
    for (const TorrentFacts& facts : rich) {
        ASSERT_EQ(facts.outcome.failure, LoadFailure::None);
        const std::string bytes = FactsToBytes(facts);
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_FALSE(FactsFromBytes(bytes.substr(0, length)).has_value()) << length;
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (const char change : {'\x01', '\x40', '\x80'}) {
                std::string changed = bytes;
                changed[at] = static_cast<char>(changed[at] ^ change);
                if (const std::optional<TorrentFacts> back = FactsFromBytes(changed)) {
                    EXPECT_EQ(FactsToBytes(*back), changed) << at;
                }
            }
        }
    }
}

}  // namespace
