// Running out of memory anywhere in one file's way through the command line's batch fails that
// file only: each allocation from the file's conversion to its lines being written and counted
// (for the summary and --unique) is made to fail in turn, in every output format, and every run
// must give the whole output, or the same output with that file told as out of memory; the
// files around it are untouched and nothing leaks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "batch/batch.h"
#include "cli/batch_output.h"
#include "cli/shard.h"
#include "tests/torrent/failing_new.h"
#include "tests/walk/temp_tree.h"
#include "torrent/record/host_heap.h"

namespace {

std::string FixtureBytes(const std::string& name)
{
    std::ifstream file(std::string(BTMAGNET_FIXTURES) + "/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string ReadBack(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, got);
    return text;
}

struct RunOutput {
    std::string out, err;
    bool injected = false;  // the armed allocation did fail
    bool operator==(const RunOutput& other) const { return out == other.out && err == other.err; }
};

// Passes every step on, and disarms the failure once the chosen file's lines are written.
class DisarmingSink final : public BatchSink {
public:
    DisarmingSink(OutputSink& inner, std::string chosen, bool& injected)
        : inner_(inner), chosen_(std::move(chosen)), injected_(injected)
    {
    }
    void FolderEntered(const std::string& folder) override { inner_.FolderEntered(folder); }
    void FolderUnreadable(const std::string& folder, int error) override { inner_.FolderUnreadable(folder, error); }
    void FileDone(std::string path, std::unique_ptr<FileResult> result) override
    {
        const bool chosen = path == chosen_;
        inner_.FileDone(std::move(path), std::move(result));
        if (chosen) {
            injected_ = injected_ || failing_new::Failed();
            failing_new::FailAllocation(0);
        }
    }

private:
    OutputSink& inner_;
    std::string chosen_;
    bool& injected_;
};

// One batch on this thread over `root`; the `failAt`-th allocation from the start of `chosen`'s
// conversion fails (0: none). With `throwOnChosen`, its conversion runs out of memory outright.
RunOutput RunWith(const CliOptions& options, const std::string& root, const std::string& chosen, int64_t failAt,
                  bool throwOnChosen = false)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    RunOutput run;
    {
        RunSummary summary(true);  // the counts, and the paths --unique names
        OutputSink output(options, &summary, out, err);
        DisarmingSink sink(output, chosen, run.injected);
        BatchOptions batchOptions;
        batchOptions.threads = 1;
        Batch batch(
            InputsFrom({{root, BatchInput::Kind::Path}}),
            [&](const FileToConvert& file) {
                if (file.path == chosen) {
                    if (throwOnChosen)
                        throw std::bad_alloc();
                    failing_new::FailAllocation(failAt);
                }
                return ConvertToLines(file, options);
            },
            batchOptions);
        EXPECT_EQ(batch.Run(sink), BatchEnd::Ended);
        failing_new::FailAllocation(0);
    }
    run.out = ReadBack(out);
    run.err = ReadBack(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

TEST(BatchOutOfMemory, EachAllocationOfOneFileFailsThatFileOnlyInEveryFormat)
{
    RegisterHostHeap(ProcessHostHeap());  // malloc: outside the failing operator new
    TempTree tree;
    tree.File("a.torrent", FixtureBytes("single_file.torrent"));
    tree.File("b.torrent", FixtureBytes("tracker_tiers.torrent"));
    tree.File("c.torrent", FixtureBytes("multi_nested.torrent"));
    const std::string chosen = tree.Path("b.torrent");
    struct Format {
        const char* name;
        OutputFormat format;
        bool fullLinks;
    };
    for (const Format& format : {Format{"links", OutputFormat::Link, false}, Format{"full", OutputFormat::Link, true},
                                 Format{"tsv", OutputFormat::Tsv, false}, Format{"json", OutputFormat::Json, false}}) {
        SCOPED_TRACE(format.name);
        CliOptions options;
        options.format = format.format;
        options.fullLinks = format.fullLinks;
        options.unique = true;
        const RunOutput whole = RunWith(options, tree.Root(), chosen, 0);
        const RunOutput failed = RunWith(options, tree.Root(), chosen, 0, true);
        ASSERT_EQ(whole.err, "");
        ASSERT_EQ(failed.err, "btmagnet-cli: " + chosen + ": out of memory\n");
        ASSERT_NE(whole.out, failed.out);
        int64_t failAt = 1;
        for (bool injected = true; injected; ++failAt) {
            const int64_t liveBefore = failing_new::LiveBlocks();
            {
                const RunOutput run = RunWith(options, tree.Root(), chosen, failAt);
                EXPECT_TRUE(run == whole || run == failed) << "allocation " << failAt << ":\n" << run.out << run.err;
                injected = run.injected;
            }
            EXPECT_EQ(failing_new::LiveBlocks(), liveBefore) << "allocation " << failAt << " leaked";
        }
        EXPECT_GT(failAt, 20) << "the file's way made fewer allocations than expected";
    }
}

// Not even the lines of a file out of memory fit: its error line is written as it stands, with
// no allocation, and its path quoted as in every other diagnostic.
TEST(BatchOutOfMemory, TheLastResortLineQuotesItsPath)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    {
        const CliOptions options;
        OutputSink sink(options, nullptr, out, err);
        std::string path = "d/a\n\x1b[2J'.torrent";
        failing_new::FailAllocation(1);
        sink.FileDone(std::move(path), nullptr);
        EXPECT_TRUE(failing_new::Failed());
        failing_new::FailAllocation(0);
        EXPECT_TRUE(sink.AnyFailed());
    }
    EXPECT_EQ(ReadBack(out), "");
    EXPECT_EQ(ReadBack(err), "btmagnet-cli: 'd/a'$'\\n\\033''[2J'\\''.torrent': out of memory\n");
    std::fclose(out);
    std::fclose(err);
}

// A file of another shard that runs out of memory (while it is turned away) gives nothing.
TEST(BatchOutOfMemory, AFileOfAnotherShardGivesNothing)
{
    RegisterHostHeap(ProcessHostHeap());
    TempTree tree;
    tree.File("a.torrent", FixtureBytes("single_file.torrent"));
    tree.File("b.torrent", FixtureBytes("tracker_tiers.torrent"));
    const std::string chosen = tree.Path("b.torrent");
    CliOptions options;
    options.shard = {Fnv1a64(chosen) % 2 == 0 ? 2u : 1u, 2};  // the shard that does not hold it
    const RunOutput run = RunWith(options, tree.Root(), chosen, 0, true);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, RunWith(options, tree.Root(), chosen, 0).out);
}

}  // namespace
