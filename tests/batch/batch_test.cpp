// The batch engine on real temporary trees: the steps in the walk's order whatever the threads,
// what a stop hands back, the budget of bytes converted at once, folders that stay open for
// their files, the inputs, and a source of inputs that is read only as the batch goes. The
// converter holds chosen files, so nothing here depends on timing.
#include "batch/batch.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <future>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/background_batch.h"
#include "tests/batch/held_files.h"
#include "tests/walk/temp_tree.h"

namespace {

// The steps as text: "+folder/", "!folder/ errno", "~folder/", "=folder/", "begun path",
// "path: bytes" (or "path: not opened", "path: no result").
class RecordingSink final : public BatchSink {
public:
    std::vector<std::string> steps;

    void FolderEntered(const std::string& folder) override { steps.push_back("+" + folder); }
    void FolderUnreadable(const std::string& folder, int error) override
    {
        steps.push_back("!" + folder + " " + std::to_string(error));
    }
    void KernelFolderSkipped(const std::string& folder) override { steps.push_back("~" + folder); }
    void FolderFilesDone(const std::string& folder) override { steps.push_back("=" + folder); }
    void FileBegun(const std::string& path) override { steps.push_back("begun " + path); }
    void FileDone(std::string path, std::unique_ptr<FileResult> result) override
    {
        const auto* read = dynamic_cast<const ReadFile*>(result.get());
        steps.push_back(path + ": " + (read == nullptr ? "no result" : read->opened ? read->bytes : "not opened"));
    }
};

BatchOptions Options(int threads, uint64_t memoryBudget = 0)
{
    BatchOptions options;
    options.threads = threads;
    options.memoryBudget = memoryBudget;
    return options;
}

std::vector<std::string> RunBatch(std::vector<BatchInput> inputs, BatchOptions options, BatchEnd* end = nullptr)
{
    HeldFiles converter;
    Batch batch(InputsFrom(std::move(inputs)), converter.Converter(), options);
    RecordingSink sink;
    const BatchEnd how = batch.Run(sink);
    if (end != nullptr)
        *end = how;
    return sink.steps;
}

std::vector<BatchInput> Folder(const std::string& path)
{
    return {{path, BatchInput::Kind::Folder}};
}

// A tree whose files take very different times: later files finish first on several threads.
void MakeMixedTree(const TempTree& tree)
{
    for (int folder = 0; folder < 4; ++folder) {
        for (int file = 0; file < 30; ++file) {
            const std::string name = "d" + std::to_string(folder) + (folder % 2 ? "/deeper/" : "/") + "f" +
                                     std::to_string(100 + file) + ".torrent";
            tree.File(name, file % 7 == 0 ? std::string(300000, 'x') : name);
        }
    }
    tree.Folder("d1/empty");
    tree.File("top.torrent", "top");
}

TEST(Batch, EveryThreadCountHandsBackTheSameStepsInTheWalksOrder)
{
    TempTree tree;
    MakeMixedTree(tree);
    const std::vector<std::string> one = RunBatch(Folder(tree.Root()), Options(1));
    ASSERT_EQ(std::count_if(one.begin(), one.end(), [](const std::string& s) { return s.find(": ") != s.npos; }), 121);
    EXPECT_EQ(one[0], "+" + tree.Root() + "/");
    EXPECT_EQ(one[1], "begun " + tree.Path("top.torrent"));
    EXPECT_EQ(one[2], tree.Path("top.torrent") + ": top");
    for (int threads : {2, 3, 8}) {
        EXPECT_EQ(RunBatch(Folder(tree.Root()), Options(threads)), one) << threads << " threads";
        EXPECT_EQ(RunBatch(Folder(tree.Root()), Options(threads, 400000)), one) << threads << " threads, budget";
    }
}

// Two heavy files that do not fit the budget together: while the first to begin is held, every
// small file is converted, and the other one waits until the first has ended. A file larger than
// the whole budget is converted alone.
TEST(Batch, TheBudgetKeepsTwoHeavyFilesApart)
{
    TempTree tree;
    const std::vector<std::string> names = {"a-heavy", "b1", "b2", "b3", "c-heavy", "d1", "d2", "d3", "e-huge", "f1"};
    for (const std::string& name : names) {
        const size_t bytes = name.ends_with("heavy") ? 6000 : name == "e-huge" ? 9000 : 100;
        tree.File(name + ".torrent", std::string(bytes, name[0]));
    }
    HeldFiles held;
    held.Hold("a-heavy.torrent");
    held.Hold("c-heavy.torrent");
    Batch batch(InputsFrom(Folder(tree.Root())), held.Converter(), Options(3, 8000));
    RecordingSink sink;
    BatchEnd end = BatchEnd::Stopped;
    std::jthread running([&] { end = batch.Run(sink); });
    ReleaseAllOnExit releaseOnExit{held};

    held.WaitFor("f1.torrent", true);
    held.WaitForAny({"a-heavy.torrent", "c-heavy.torrent"});
    // The heavy file that began first is held: the other cannot begin beside it.
    const std::vector<HeldFiles::Entry> atHold = held.Log();
    EXPECT_EQ(std::count_if(atHold.begin(), atHold.end(),
                            [](const HeldFiles::Entry& e) { return e.name.find("heavy") != std::string::npos; }),
              1);
    held.ReleaseAll();
    running.join();
    EXPECT_EQ(end, BatchEnd::Ended);

    // Replay the log: the bytes converted at once stay in the budget but for a file alone.
    const std::vector<HeldFiles::Entry> log = held.Log();
    std::map<std::string, size_t> sizes;
    for (const std::string& name : names)
        sizes[name + ".torrent"] = name.ends_with("heavy") ? 6000 : name == "e-huge" ? 9000 : 100;
    size_t converting = 0, bytes = 0;
    for (const HeldFiles::Entry& entry : log) {
        if (entry.begins) {
            EXPECT_TRUE(converting == 0 || bytes + sizes[entry.name] <= 8000) << entry.name << " began beside others";
            ++converting;
            bytes += sizes[entry.name];
        } else {
            --converting;
            bytes -= sizes[entry.name];
        }
    }
    EXPECT_EQ(log.size(), 2 * names.size());
    std::vector<std::string> expected = {"+" + tree.Root() + "/"};
    for (const std::string& name : names) {
        const std::string path = tree.Path(name + ".torrent");
        expected.push_back("begun " + path);
        const size_t size = sizes[name + ".torrent"];
        expected.push_back(path + ": " + std::string(size, name[0]));
    }
    expected.push_back("=" + tree.Root() + "/");
    EXPECT_EQ(sink.steps, expected);
}

// A stop while a file is held: no file begins after it; what is handed back is a beginning of the
// whole batch's steps, up to the last file in hand, then the batch says it stopped.
TEST(Batch, AStopHandsBackABeginningOfTheWalkUpToTheFilesInHand)
{
    TempTree tree;
    MakeMixedTree(tree);
    const std::vector<std::string> all = RunBatch(Folder(tree.Root()), Options(1));
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        HeldFiles held;
        held.Hold("f105.torrent");
        Batch batch(InputsFrom(Folder(tree.Path("d0"))), held.Converter(), Options(threads));
        RecordingSink sink;
        BatchEnd end = BatchEnd::Ended;
        std::jthread running([&] { end = batch.Run(sink); });
        ReleaseAllOnExit releaseOnExit{held};

        held.WaitFor("f105.torrent");
        batch.RequestStop();
        const auto Begun = [](const std::vector<HeldFiles::Entry>& log) {
            return std::count_if(log.begin(), log.end(), [](const HeldFiles::Entry& e) { return e.begins; });
        };
        const long begunAtStop = Begun(held.Log());
        held.ReleaseAll();
        running.join();

        EXPECT_EQ(end, BatchEnd::Stopped);
        const std::vector<std::string> whole = RunBatch(Folder(tree.Path("d0")), Options(1));
        ASSERT_LE(sink.steps.size(), whole.size());
        EXPECT_TRUE(std::equal(sink.steps.begin(), sink.steps.end(), whole.begin())) << "not a beginning";
        ASSERT_FALSE(sink.steps.empty());
        EXPECT_NE(sink.steps.back().find(".torrent: "), std::string::npos) << "ends with a file: " << sink.steps.back();
        EXPECT_NE(std::find(sink.steps.begin(), sink.steps.end(), tree.Path("d0/f105.torrent") + ": d0/f105.torrent"),
                  sink.steps.end());
        // Every conversion begun has ended; none began after the stop but those the other threads
        // had taken just before it, one each at most.
        const std::vector<HeldFiles::Entry> log = held.Log();
        EXPECT_EQ(2 * Begun(log), static_cast<long>(log.size()));
        EXPECT_LE(Begun(log), begunAtStop + threads - 1) << "files began after the stop";
    }
    EXPECT_FALSE(all.empty());
}

// A file held while the walk moves on past its folder and the folder's descriptor is given up
// by the walk: the file still opens relative to its folder when it is let go.
TEST(Batch, AFolderStaysOpenUntilItsFilesAreConverted)
{
    TempTree tree;
    tree.File("a/held.torrent", "held bytes");
    for (int folder = 0; folder < 40; ++folder)
        tree.File("b" + std::to_string(100 + folder) + "/t" + std::to_string(folder) + ".torrent", "x");
    HeldFiles held;
    held.Hold("held.torrent");
    Batch batch(InputsFrom(Folder(tree.Root())), held.Converter(), Options(2));
    RecordingSink sink;
    std::jthread running([&] { batch.Run(sink); });
    ReleaseAllOnExit releaseOnExit{held};

    held.WaitFor("t20.torrent", true);  // the walk has left "a/" far behind
    held.Release("held.torrent");
    running.join();
    const std::vector<std::string> first = {"+" + tree.Root() + "/", "=" + tree.Root() + "/", "+" + tree.Path("a/"),
                                            "begun " + tree.Path("a/held.torrent"),
                                            tree.Path("a/held.torrent") + ": held bytes"};
    ASSERT_GE(sink.steps.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(sink.steps.begin(), sink.steps.begin() + 5), first);
    EXPECT_EQ(sink.steps.size(), first.size() + 1 + 40 * 4);
}

TEST(Batch, InputsOfEachKind)
{
    TempTree tree;
    tree.File("named.bin", "named");
    tree.File("folder/b.torrent", "b");
    tree.File("folder/skipped.bin", "skipped");
    tree.Fifo("fifo");
    const std::vector<BatchInput> inputs = {
        {tree.Path("named.bin"), BatchInput::Kind::Path},    // converted whatever its name
        {tree.Path("folder"), BatchInput::Kind::Path},       // walked
        {tree.Path("missing"), BatchInput::Kind::Path},      // the converter says why
        {tree.Path("fifo"), BatchInput::Kind::Path},         // converted, or passed over
        {tree.Path("named.bin"), BatchInput::Kind::Folder},  // no folder: entered, unreadable
        {tree.Path("missing"), BatchInput::Kind::Folder},
    };
    const std::string folder = tree.Path("folder/");
    const std::vector<std::string> common = {
        "begun " + tree.Path("named.bin"),
        tree.Path("named.bin") + ": named",
        "+" + folder,
        "begun " + folder + "b.torrent",
        folder + "b.torrent: b",
        "=" + folder,
        "begun " + tree.Path("missing"),
        tree.Path("missing") + ": not opened",
    };
    const std::vector<std::string> folders = {
        "+" + tree.Path("named.bin/"),
        "!" + tree.Path("named.bin/") + " " + std::to_string(ENOTDIR),
        "+" + tree.Path("missing/"),
        "!" + tree.Path("missing/") + " " + std::to_string(ENOENT),
    };
    // Passed over, the FIFO gives no step; the test converter would wait on it otherwise (the next
    // test shows it reaches the converter).
    BatchOptions passOver = Options(2);
    passOver.passOverSpecialFiles = true;
    std::vector<std::string> expected = common;
    expected.insert(expected.end(), folders.begin(), folders.end());
    EXPECT_EQ(RunBatch(inputs, passOver), expected);

    std::vector<BatchInput> withoutFifo = inputs;
    withoutFifo.erase(withoutFifo.begin() + 3);
    EXPECT_EQ(RunBatch(withoutFifo, Options(2)), expected);

    tree.File("locked/c.torrent", "c");
    chmod(tree.Path("locked").c_str(), 0);
    const int result = RunWithoutPrivileges([&] {
        return RunBatch({{tree.Path("locked"), BatchInput::Kind::Path}}, Options(1)) ==
               std::vector<std::string>{"+" + tree.Path("locked/"),
                                        "!" + tree.Path("locked/") + " " + std::to_string(EACCES)};
    });
    if (result != 77) {
        EXPECT_EQ(result, 0) << "a folder given as a path that cannot be opened is entered, then unreadable";
    }
}

// A FIFO given as a path goes to the converter when not passed over: it must not be opened to
// tell what it is. Standard input goes to it as such, and a path "-" is a path like any other.
TEST(Batch, AFifoAndStandardInputReachTheConverterUnopened)
{
    TempTree tree;
    tree.Fifo("fifo");
    std::vector<std::string> seen;
    Batch batch(
        InputsFrom({{tree.Path("fifo"), BatchInput::Kind::Path},
                    {"-", BatchInput::Kind::StandardInput},
                    {"-", BatchInput::Kind::Path}}),
        [&](const FileToConvert& file) {
            seen.push_back(std::string(file.path) +
                           (file.standardInput ? std::string(" (standard input)") : " at " + std::string(file.name)));
            return std::unique_ptr<FileResult>();
        },
        Options(1));
    RecordingSink sink;
    EXPECT_EQ(batch.Run(sink), BatchEnd::Ended);
    EXPECT_EQ(seen, (std::vector<std::string>{tree.Path("fifo") + " at " + tree.Path("fifo"), "- (standard input)",
                                              "- at -"}));
}

// A source of many inputs is read only as files are handed back: a bounded number ahead.
TEST(Batch, ASourceIsReadOnlyAsTheBatchGoes)
{
    constexpr int kInputs = 20000;
    int pulled = 0;
    int handedBack = 0;
    int mostAhead = 0;
    class CountingSink final : public BatchSink {
    public:
        explicit CountingSink(int& count) : count_(count) {}
        void FileDone(std::string, std::unique_ptr<FileResult>) override { ++count_; }

    private:
        int& count_;
    } sink(handedBack);
    Batch batch(
        [&](BatchInput& input) {
            if (pulled == kInputs)
                return false;
            input = {"/nonexistent/missing-" + std::to_string(pulled++), BatchInput::Kind::Path};
            mostAhead = std::max(mostAhead, pulled - handedBack);
            return true;
        },
        [](const FileToConvert&) { return std::unique_ptr<FileResult>(); }, Options(2));
    EXPECT_EQ(batch.Run(sink), BatchEnd::Ended);
    EXPECT_EQ(handedBack, kInputs);
    EXPECT_LE(mostAhead, 2 * 16 + 1) << "inputs read far ahead of the files handed back";
}

// A converter that runs out of memory fails its file, and the batch goes on.
TEST(Batch, AConverterOutOfMemoryGivesANullResultAndTheBatchGoesOn)
{
    TempTree tree;
    tree.File("a.torrent", "a");
    tree.File("b.torrent", "b");
    tree.File("c.torrent", "c");
    HeldFiles reader;
    BatchConverter read = reader.Converter();
    Batch batch(
        InputsFrom(Folder(tree.Root())),
        [&](const FileToConvert& file) -> std::unique_ptr<FileResult> {
            if (std::string(file.name) == "b.torrent")
                throw std::bad_alloc();
            return read(file);
        },
        Options(2));
    RecordingSink sink;
    EXPECT_EQ(batch.Run(sink), BatchEnd::Ended);
    const std::vector<std::string> expected = {
        "+" + tree.Root() + "/",
        "begun " + tree.Path("a.torrent"),
        tree.Path("a.torrent") + ": a",
        "begun " + tree.Path("b.torrent"),
        tree.Path("b.torrent") + ": no result",
        "begun " + tree.Path("c.torrent"),
        tree.Path("c.torrent") + ": c",
        "=" + tree.Root() + "/",
    };
    EXPECT_EQ(sink.steps, expected);
}

// A file that runs out of memory beside another one is converted again once it has the memory
// to itself, and then converts; the order of the steps stays.
TEST(Batch, AFileOutOfMemoryBesideOthersIsConvertedAgainAlone)
{
    TempTree tree;
    tree.File("a.torrent", "a");
    tree.File("b.torrent", "b");
    tree.File("c.torrent", "c");
    HeldFiles held;
    held.Hold("a.torrent");
    BatchConverter read = held.Converter();
    std::atomic<int> triesOfB{0};
    std::promise<void> failedOnce;
    Batch batch(
        InputsFrom(Folder(tree.Root())),
        [&](const FileToConvert& file) -> std::unique_ptr<FileResult> {
            if (std::string(file.name) == "b.torrent" && ++triesOfB == 1) {
                held.WaitFor("a.torrent");  // "a" is held in the other thread's hand
                failedOnce.set_value();
                throw std::bad_alloc();
            }
            return read(file);
        },
        Options(2));
    RecordingSink sink;
    std::jthread running([&] { batch.Run(sink); });
    ReleaseAllOnExit releaseOnExit{held};
    failedOnce.get_future().wait();
    // "b" waits to run alone: no file begins before it, so "c" waits too.
    for (const HeldFiles::Entry& entry : held.Log())
        EXPECT_NE(entry.name, "c.torrent");
    held.Release("a.torrent");
    running.join();
    EXPECT_EQ(triesOfB, 2);
    const std::vector<std::string> expected = {
        "+" + tree.Root() + "/",           "begun " + tree.Path("a.torrent"), tree.Path("a.torrent") + ": a",
        "begun " + tree.Path("b.torrent"), tree.Path("b.torrent") + ": b",    "begun " + tree.Path("c.torrent"),
        tree.Path("c.torrent") + ": c",    "=" + tree.Root() + "/",
    };
    EXPECT_EQ(sink.steps, expected);
}

// Whether the upper halves of this thread's vector registers are in use (XGETBV 1); none when
// the processor cannot tell.
std::optional<bool> UpperVectorHalvesInUse()
{
#if defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__builtin_cpu_supports("avx") || __get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) == 0 || (eax & 4) == 0)
        return std::nullopt;
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & 4) != 0;
#else
    return std::nullopt;
#endif
}

// A thread begins with the registers of the thread that made it. The window's thread, whose
// drawing code leaves the upper halves in use, starts its batches: their threads convert with
// them unused, or every SSE instruction of a conversion would be slower.
TEST(Batch, ItsThreadsConvertWithTheUpperVectorHalvesUnused)
{
    if (!UpperVectorHalvesInUse().has_value())
        GTEST_SKIP() << "the processor does not tell";
    TempTree tree;
    MakeMixedTree(tree);
    std::atomic<int> files{0};
    std::atomic<int> inUse{0};
    const BatchConverter convert = [&](const FileToConvert&) -> std::unique_ptr<FileResult> {
        ++files;
        inUse += UpperVectorHalvesInUse().value_or(false) ? 1 : 0;
        return nullptr;
    };
    for (int threads : {1, 2, 3}) {
        files = inUse = 0;
        Batch batch(InputsFrom(Folder(tree.Root())), convert, Options(threads));
        RecordingSink sink;
#if defined(__x86_64__)
        __asm__ volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");  // the halves in use, as the window leaves them
#endif
        batch.Run(sink);
        EXPECT_EQ(files, 121) << threads << " threads";
        EXPECT_EQ(inUse, 0) << threads << " threads";
    }
}

// On its own thread, the batch queues what it would hand a sink, then its end.
TEST(BackgroundBatch, QueuesTheStepsInOrderThenTheEnd)
{
    TempTree tree;
    MakeMixedTree(tree);
    const std::vector<std::string> direct = RunBatch(Folder(tree.Root()), Options(1));
    HeldFiles converter;
    std::vector<BatchEvent> events;
    {
        BackgroundBatch background(InputsFrom(Folder(tree.Root())), converter.Converter(), Options(2), nullptr);
        std::vector<BatchEvent> taken;
        while (events.empty() ||
               (events.back().kind != BatchEvent::Kind::Ended && events.back().kind != BatchEvent::Kind::Stopped)) {
            background.WaitForEvents();
            background.TakeEvents(taken);
            for (BatchEvent& event : taken)
                events.push_back(std::move(event));
            taken.clear();
            background.GiveBack(taken);
        }
    }
    RecordingSink replay;
    for (BatchEvent& event : events) {
        switch (event.kind) {
        case BatchEvent::Kind::FolderEntered:
            replay.FolderEntered(event.path);
            break;
        case BatchEvent::Kind::FolderFilesDone:
            replay.FolderFilesDone(event.path);
            break;
        case BatchEvent::Kind::FolderUnreadable:
            replay.FolderUnreadable(event.path, event.error);
            break;
        case BatchEvent::Kind::KernelFolderSkipped:
            replay.KernelFolderSkipped(event.path);
            break;
        case BatchEvent::Kind::FileBegun:
            replay.FileBegun(event.path);
            break;
        case BatchEvent::Kind::FileDone:
            replay.FileDone(event.path, std::move(event.result));
            break;
        case BatchEvent::Kind::FileBegunAndDone:
            replay.FileBegunAndDone(event.path, std::move(event.result));
            break;
        case BatchEvent::Kind::Ended:
        case BatchEvent::Kind::Stopped:
            break;
        }
    }
    EXPECT_EQ(events.back().kind, BatchEvent::Kind::Ended);
    EXPECT_EQ(replay.steps, direct);
}

TEST(BackgroundBatch, StopsWhenAskedOrWhenDestroyed)
{
    TempTree tree;
    MakeMixedTree(tree);
    HeldFiles held;
    held.Hold("f103.torrent");
    std::vector<BatchEvent> events;
    {
        BackgroundBatch background(InputsFrom(Folder(tree.Root())), held.Converter(), Options(2), nullptr);
        ReleaseAllOnExit releaseOnExit{held};
        held.WaitFor("f103.torrent");
        background.RequestStop();
        held.ReleaseAll();
        do {
            background.WaitForEvents();
            background.TakeEvents(events);
        } while (events.back().kind != BatchEvent::Kind::Stopped);
    }
    EXPECT_EQ(events.back().kind, BatchEvent::Kind::Stopped);

    held.Hold("f103.torrent");
    {
        BackgroundBatch background(InputsFrom(Folder(tree.Root())), held.Converter(), Options(2), nullptr);
        ReleaseAllOnExit releaseOnExit{held};
        held.WaitFor("f103.torrent");
    }  // the end stops it, once the held file is let go
}

}  // namespace
