// Running out of memory while a file is converted fails that file only: each allocation of a
// conversion (operator new's, and the host heap's texts and arrays) is made to fail in turn,
// and every run must give either the full result (the failure was absorbed) or the empty
// record with the reason out-of-memory, and leak nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bencode/decoder.h"
#include "bencode/encoder.h"
#include "report/file_report.h"
#include "report/report_lines.h"
#include "tests/support/counting_heap.h"
#include "tests/torrent/failing_new.h"
#include "tests/torrent/temp_file.h"
#include "torrent/outcome/load_failure.h"
#include "torrent/record/host_heap.h"
#include "torrent/record/record_with_links.h"
#include "torrent/record/torrent_file_info.h"

namespace {

struct ConversionRun {
    std::string result;  // everything the conversion gave, as one text
    LoadFailure failure = LoadFailure::None;
    bool injected = false;  // the armed allocation did fail
};

std::string TextOf(Text text)
{
    return text ? text : "-";
}

std::string Describe(const TorrentFileInfo& info)
{
    std::string out = TextOf(info.announceList) + "|" + TextOf(info.comment) + "|" + TextOf(info.createdBy) + "|" +
                      TextOf(info.name) + "|" + TextOf(info.infoHash) + "|" + std::to_string(info.totalLength) + "|" +
                      std::to_string(info.pieceLength) + "|" + std::to_string(info.pieceCount) + "|";
    char date[32];
    std::snprintf(date, sizeof date, "%.17g", info.creationDate);
    out += date;
    for (int32_t i = 0; i < info.fileLengths->elementCount; ++i)
        out += "|" + std::to_string(Int64Elements(info.fileLengths)[i]) + " " + TextOf(TextElements(info.filePaths)[i]);
    return out;
}

std::string EmptyRecordText()
{
    TorrentFileInfo info;
    InitTorrentFileInfo(info);
    std::string text = Describe(info);
    FreeTorrentFileInfo(info);
    return text;
}

using Conversion = std::function<ConversionRun(const std::string& path, int64_t failAt)>;

// Armed only around the library's call: the test's own bookkeeping never fails.
ConversionRun WithLinks(const std::string& path, int64_t failAt)
{
    TorrentLinks links;
    failing_new::FailAllocation(failAt);
    TorrentFileInfo* info = GetTorrentFileInfoWithLinks(path.c_str(), links);
    ConversionRun run;
    run.injected = failing_new::Failed();
    failing_new::FailAllocation(0);
    run.failure = LastLoadOutcome().failure;
    run.result = Describe(*info) + "|" + links.link + "|" + links.fullLink;
    FreeTorrentFileInfo(*info);
    RegisteredHostHeap().release(info);
    return run;
}

ConversionRun RecordOnly(const std::string& path, int64_t failAt)
{
    failing_new::FailAllocation(failAt);
    TorrentFileInfo* info = GetTorrentFileInfo(path.c_str());
    ConversionRun run;
    run.injected = failing_new::Failed();
    failing_new::FailAllocation(0);
    run.failure = LastLoadOutcome().failure;
    run.result = Describe(*info);
    FreeTorrentFileInfo(*info);
    RegisteredHostHeap().release(info);
    return run;
}

// DecodeFile alone; the result is the canonical encoding of what it decoded.
ConversionRun Decoded(const std::string& path, int64_t failAt)
{
    failing_new::FailAllocation(failAt);
    DecodeStatus status;
    std::unique_ptr<CAtom> atom(DecodeFile(path.c_str(), &status));
    ConversionRun run;
    run.injected = failing_new::Failed();
    failing_new::FailAllocation(0);
    run.failure = status.error == DecodeError::OutOfMemory ? LoadFailure::OutOfMemory : LoadFailure::None;
    if (atom && atom->IsDicti()) {
        char* bytes = nullptr;
        int32_t length = 0;
        if (EncodeDicti(static_cast<const CAtomDicti&>(*atom), &bytes, &length)) {
            run.result.assign(bytes, static_cast<size_t>(length));
            delete[] bytes;
        }
    }
    return run;
}

// On a thread of its own, so that what a thread keeps for its next file (the spare read
// buffer, the last outcome) starts empty and is gone again when the run is measured.
ConversionRun OnFreshThread(const Conversion& convert, const std::string& path, int64_t failAt, int64_t& leakedBlocks)
{
    ConversionRun run;
    run.result.reserve(1 << 20);  // so that handing the result over allocates nothing
    const int64_t before = failing_new::LiveBlocks();
    std::thread([&] {
        const ConversionRun done = convert(path, failAt);
        run.result.assign(done.result);
        run.failure = done.failure;
        run.injected = done.injected;
    }).join();
    leakedBlocks = failing_new::LiveBlocks() - before;
    return run;
}

// The counting host heap. Inside a conversion its allocations take their turn to fail like
// operator new's (a host heap may answer null there); outside one it never fails, as the host
// heap's own rule says. Its own bookkeeping is exempt from the failures.
HostHeap countingHeap;
std::atomic<int> hostHeapFailures{0};  // the host heap's allocations made to fail

void* FailingAllocate(size_t byteCount)
{
    if (InHostHeapConversion() && failing_new::TakeAllocation()) {
        ++hostHeapFailures;
        return nullptr;
    }
    const failing_new::Exempt exempt;
    return countingHeap.allocate(byteCount);
}

void ExemptRelease(void* block)
{
    const failing_new::Exempt exempt;
    countingHeap.release(block);
}

void ExemptReleaseArray(HostElementKind kind, void* arrayBlock)
{
    const failing_new::Exempt exempt;
    countingHeap.releaseArray(kind, arrayBlock);
}

// The command line's report of a file and its lines; nothing when memory ran out, in the
// report or in its lines.
ConversionRun ReportAndLines(const std::string& path, int64_t failAt)
{
    ConversionRun run;
    std::string lines;
    failing_new::FailAllocation(failAt);
    try {
        const FileReport report = ReportFile(path);
        run.failure = report.outcome().failure;
        lines = JsonLine(report) + TsvLine(report, true);
    } catch (const std::bad_alloc&) {
        run.failure = LoadFailure::OutOfMemory;
    }
    run.injected = failing_new::Failed();
    failing_new::FailAllocation(0);
    if (run.failure != LoadFailure::OutOfMemory)
        run.result = std::move(lines);
    return run;
}

class OutOfMemoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallCountingHeap();
        countingHeap = RegisteredHostHeap();
        RegisterHostHeap(HostHeap{FailingAllocate, ExemptRelease, ExemptReleaseArray});
    }
    void TearDown() override { RemoveCountingHeap(); }

    // Fails each allocation of one conversion in turn until a run needs fewer allocations than
    // the number armed.
    void FailEachAllocation(const Conversion& convert, const std::string& path, const std::string& emptyResult)
    {
        int64_t leaked = 0;
        const ConversionRun reference = OnFreshThread(convert, path, 0, leaked);
        ASSERT_NE(reference.failure, LoadFailure::OutOfMemory);
        int outOfMemory = 0;
        for (int64_t n = 1;; ++n) {
            ASSERT_LT(n, 100'000) << "the conversion never ran without the armed failure";
            const ConversionRun run = OnFreshThread(convert, path, n, leaked);
            SCOPED_TRACE("allocation " + std::to_string(n));
            EXPECT_EQ(leaked, 0);
            EXPECT_TRUE(CountingHeapBalanced());
            if (!run.injected) {
                EXPECT_EQ(run.result, reference.result);
                EXPECT_EQ(run.failure, reference.failure);
                break;
            }
            if (run.failure == LoadFailure::OutOfMemory) {
                ++outOfMemory;
                EXPECT_EQ(run.result, emptyResult);
            } else {
                EXPECT_EQ(run.result, reference.result);
                EXPECT_EQ(run.failure, reference.failure);
            }
            if (HasFailure())
                return;  // one run's report is enough
        }
        EXPECT_GT(outOfMemory, 0);
    }
};

// A v1 torrent with files and trackers, one whose "info" needs encoding (unsorted keys), a
// hybrid and a v2-only one (SHA-256 links), and a dictionary without "info".
std::vector<std::string> FixturePaths()
{
    return {FixturePath("multi_nested.torrent"),
            FixturePath("unsorted_keys.torrent"),
            FixturePath("../links/lt_hybrid.torrent"),
            FixturePath("../links/lt_v2_only.torrent"),
            FixturePath("../../report/kinds/big5.torrent"),
            FixturePath("../../report/kinds/magnet_stub.torrent")};
}

TEST_F(OutOfMemoryTest, RecordWithLinks)
{
    const int hostHeapFailuresBefore = hostHeapFailures.load();
    const TempFile noInfo("d7:comment3:abce");
    const std::string empty = EmptyRecordText() + "|" + std::string(kBtihPrefix) + "|" + std::string(kBtihPrefix);
    for (const std::string& path : FixturePaths()) {
        SCOPED_TRACE(path);
        FailEachAllocation(WithLinks, path, empty);
    }
    FailEachAllocation(WithLinks, noInfo.path(), empty);
    // The record's texts and arrays took their turn too, and failed that file only.
    EXPECT_GT(hostHeapFailures.load(), hostHeapFailuresBefore);
}

TEST_F(OutOfMemoryTest, Record)
{
    const int hostHeapFailuresBefore = hostHeapFailures.load();
    const TempFile noInfo("d7:comment3:abce");
    for (const std::string& path : FixturePaths()) {
        SCOPED_TRACE(path);
        FailEachAllocation(RecordOnly, path, EmptyRecordText());
    }
    FailEachAllocation(RecordOnly, noInfo.path(), EmptyRecordText());
    // The record's texts and arrays took their turn too, and failed that file only.
    EXPECT_GT(hostHeapFailures.load(), hostHeapFailuresBefore);
}

TEST_F(OutOfMemoryTest, ReportAndItsLines)
{
    const int hostHeapFailuresBefore = hostHeapFailures.load();
    const TempFile noInfo("d7:comment3:abce");
    for (const std::string& path : FixturePaths()) {
        SCOPED_TRACE(path);
        FailEachAllocation(ReportAndLines, path, "");
    }
    FailEachAllocation(ReportAndLines, noInfo.path(), "");
    // The report is made from the load's facts: no record is filled for it in the host heap.
    EXPECT_EQ(hostHeapFailures.load(), hostHeapFailuresBefore);
}

TEST_F(OutOfMemoryTest, Decode)
{
    for (const std::string& path : FixturePaths()) {
        SCOPED_TRACE(path);
        FailEachAllocation(Decoded, path, "");
    }
}

}  // namespace
