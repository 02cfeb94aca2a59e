// Reading a file whole: by name inside an open folder as by path, and only bytes that were on
// disk as one unchanged file.
#include "bencode/file_bytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "tests/bencode/dictionary_only.h"
#include "tests/support/settled_clock.h"
#include "tests/support/temp_tree.h"

namespace {

class FileBytesTest : public testing::Test {
protected:
    void SetUp() override
    {
        dirFd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd_, 0);
    }
    void TearDown() override
    {
        SetFileBytesReadSeam(nullptr);
        ::close(dirFd_);
    }

    std::string Write(const std::string& name, std::string_view bytes)
    {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TempTree tree_;
    const std::string dir_ = tree_.Root();
    int dirFd_ = -1;
};

std::string_view BytesOf(const FileBytes& bytes)
{
    return {bytes.data(), bytes.size()};
}

TEST_F(FileBytesTest, ReadsByNameInAnOpenFolderAsByPath)
{
    std::filesystem::create_directory(dir_ + "/sub");
    const std::string path = Write("sub/a.torrent", "d1:ai1ee");
    FileBytes bytes;
    DecodeStatus status;
    ASSERT_TRUE(bytes.ReadFileAt(dirFd_, "sub/a.torrent", status));
    EXPECT_EQ(BytesOf(bytes), "d1:ai1ee");
    // An absolute name ignores the folder, as openat does.
    ASSERT_TRUE(bytes.ReadFileAt(-1, path.c_str(), status));
    EXPECT_EQ(BytesOf(bytes), "d1:ai1ee");
    ASSERT_TRUE(bytes.ReadFile(path.c_str(), status));
    EXPECT_EQ(BytesOf(bytes), "d1:ai1ee");
    const int subFd = ::open((dir_ + "/sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(subFd, 0);
    ASSERT_TRUE(bytes.ReadFileAt(subFd, "a.torrent", status));
    EXPECT_EQ(BytesOf(bytes), "d1:ai1ee");
    ::close(subFd);
}

TEST_F(FileBytesTest, ByNameTheSameReasonsAsByPath)
{
    Write("file.torrent", "de");
    Write("empty.torrent", "");
    ASSERT_EQ(::mkfifo((dir_ + "/fifo.torrent").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("file.torrent", (dir_ + "/link.torrent").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir_ + "/dangling.torrent").c_str()), 0);
    std::filesystem::create_directory(dir_ + "/folder.torrent");
    {
        const std::ofstream created(dir_ + "/large.torrent");
        std::filesystem::resize_file(dir_ + "/large.torrent", kMaxFileSize + 1);  // sparse
    }
    struct Case {
        const char* name;
        DecodeError error;
        int systemError;
        size_t size;
    };
    const Case cases[] = {
        {"file.torrent", DecodeError::None, 0, 2},
        {"empty.torrent", DecodeError::EmptyFile, 0, 0},
        {"link.torrent", DecodeError::None, 0, 2},
        {"missing.torrent", DecodeError::CannotOpen, ENOENT, 0},
        {"dangling.torrent", DecodeError::CannotOpen, ENOENT, 0},
        {"", DecodeError::CannotOpen, ENOENT, 0},
        {"folder.torrent", DecodeError::NotRegularFile, 0, 0},
        {"fifo.torrent", DecodeError::NotRegularFile, 0, 0},
        {"large.torrent", DecodeError::TooLarge, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileBytes byName;
        DecodeStatus nameStatus;
        EXPECT_EQ(byName.ReadFileAt(dirFd_, c.name, nameStatus), c.error == DecodeError::None);
        EXPECT_EQ(nameStatus.error, c.error);
        EXPECT_EQ(nameStatus.systemError, c.systemError);
        EXPECT_EQ(byName.size(), c.size);
        if (*c.name == '\0')
            continue;  // the empty path is the working folder's business, not this folder's
        FileBytes byPath;
        DecodeStatus pathStatus;
        EXPECT_EQ(byPath.ReadFile((dir_ + "/" + c.name).c_str(), pathStatus), c.error == DecodeError::None);
        EXPECT_EQ(pathStatus.error, nameStatus.error);
        EXPECT_EQ(pathStatus.systemError, nameStatus.systemError);
    }
}

// The caller's check of the first bytes refuses before the rest is read or its size counts;
// without one, only the size and an empty file are refused.
TEST_F(FileBytesTest, TheFirstBytesRefuseAtOnce)
{
    const auto sparse = [this](const std::string& name, std::string_view first, uintmax_t size) {
        Write(name, first);
        std::filesystem::resize_file(dir_ + "/" + name, size);
    };
    sparse("zeros.torrent", std::string(1, '\0'), uintmax_t{1} << 30);
    sparse("list.torrent", "l", uintmax_t{1} << 30);
    sparse("large.torrent", "d", kMaxFileSize + 1);
    Write("page.torrent", "\n\n  <!doctype html>");
    Write("empty.torrent", "");
    Write("dict.torrent", "de");
    struct Case {
        const char* name;
        FirstBytesCheck check;
        DecodeError error;
    };
    const Case cases[] = {
        {"zeros.torrent", DictionaryOnly, DecodeError::Refused},
        {"zeros.torrent", nullptr, DecodeError::TooLarge},
        {"list.torrent", DictionaryOnly, DecodeError::Refused},
        {"large.torrent", DictionaryOnly, DecodeError::TooLarge},
        {"page.torrent", DictionaryOnly, DecodeError::Refused},
        {"page.torrent", nullptr, DecodeError::None},
        {"empty.torrent", DictionaryOnly, DecodeError::EmptyFile},
        {"dict.torrent", DictionaryOnly, DecodeError::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.check ? ", dictionaries only" : ", no check"));
        FileBytes bytes;
        DecodeStatus status;
        EXPECT_EQ(bytes.ReadFileAt(dirFd_, c.name, status, c.check), c.error == DecodeError::None);
        EXPECT_EQ(status.error, c.error);
        EXPECT_EQ(status.refusal, c.error == DecodeError::Refused ? kNoDictionary : 0);
    }
}

// The file the seams below change: the one the test reads.
std::string changedPath;

void Resize(off_t size)
{
    ASSERT_EQ(::truncate(changedPath.c_str(), size), 0);
}

void Append(std::string_view bytes)
{
    std::ofstream(changedPath, std::ios::binary | std::ios::app) << bytes;
}

// A writer that rewrites the file's first bytes in place with as many others and then sets its
// modification time back, as a copy that keeps times does: only the status-change time moves.
// The kernel stamps times from a clock that ticks every few milliseconds, so the rewrite waits
// for the tick after the file's last change; otherwise the two changes could share one stamp.
void RewriteInPlaceKeepingTheTime(int fd)
{
    struct stat before {};
    ASSERT_EQ(::fstat(fd, &before), 0);
    for (timespec now{};;) {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec != before.st_ctim.tv_sec || now.tv_nsec != before.st_ctim.tv_nsec)
            break;
        std::this_thread::yield();
    }
    const int writer = ::open(changedPath.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::pwrite(writer, "d4:infod6:lengthi2e", 19, 0), 19);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(writer, times), 0);
    ::close(writer);
}

// Reads `name` with a FileBytes on a thread of its own, which holds no storage yet: with
// `heldStorage`, the same FileBytes reads the larger file `room` first, so that the read under
// test goes into storage already held (one read for the whole file) rather than through a read
// of the first bytes and an allocation.
bool ReadOnNewThread(int dirFd, const char* name, const char* room, bool heldStorage, void (*seam)(int),
                     DecodeStatus& status, std::string& read)
{
    bool result = false;
    std::thread([&] {
        FileBytes bytes;
        DecodeStatus first;
        if (heldStorage) {
            EXPECT_TRUE(bytes.ReadFileAt(dirFd, room, first));
        }
        SetFileBytesReadSeam(seam);
        result = bytes.ReadFileAt(dirFd, name, status, DictionaryOnly);
        SetFileBytesReadSeam(nullptr);
        read.assign(bytes.data() ? bytes.data() : "", bytes.size());
    }).join();
    return result;
}

TEST_F(FileBytesTest, AFileThatChangesBetweenItsSizeAndItsReadIsRefused)
{
    // Its containers left open at the end: every shorter read would still decode, with a link
    // of bytes that were never there together.
    const std::string document = "d4:infod6:lengthi1e4:name1:a6:pieces20:abcdefghijklmnopqrst";
    // A web page longer than the first bytes looked at: what they refuse (read for a dictionary)
    // is refused before the rest is read, so its change is not seen; a shorter one changed is
    // seen changed first.
    const std::string longPage = "<html>" + std::string(600, ' ');
    const std::string shortPage = "<html>" + std::string(100, ' ');
    struct Case {
        const char* name;
        const std::string& bytes;
        void (*seam)(int fd);
        DecodeError error;
    };
    const auto shrink = [](int) { Resize(static_cast<off_t>(std::filesystem::file_size(changedPath)) - 5); };
    const Case cases[] = {
        {"unchanged", document, [](int) {}, DecodeError::None},
        {"shrinks by five bytes", document, shrink, DecodeError::ChangedWhileRead},
        {"emptied", document, [](int) { Resize(0); }, DecodeError::ChangedWhileRead},
        {"grows by one byte", document, [](int) { Append("e"); }, DecodeError::ChangedWhileRead},
        {"grows by a page", document, [](int) { Append(std::string(4096, 'x')); }, DecodeError::ChangedWhileRead},
        {"same size, written again", document,
         [](int) {
             const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, changedPath.c_str(), times, 0), 0);
         },
         DecodeError::ChangedWhileRead},
        {"same size, rewritten in place, its modification time set back", document, RewriteInPlaceKeepingTheTime,
         DecodeError::ChangedWhileRead},
        {"a long web page that shrinks", longPage, shrink, DecodeError::Refused},
        {"a short web page that shrinks", shortPage, shrink, DecodeError::ChangedWhileRead},
    };
    Write("room.torrent", std::string(8192, 'x'));
    for (const bool heldStorage : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (heldStorage ? ", into storage already held" : ", into new storage"));
            changedPath = Write("changing.torrent", c.bytes);
            DecodeStatus status;
            std::string bytes;
            const bool read =
                ReadOnNewThread(dirFd_, "changing.torrent", "room.torrent", heldStorage, c.seam, status, bytes);
            EXPECT_EQ(read, c.error == DecodeError::None);
            EXPECT_EQ(status.error, c.error);
            EXPECT_EQ(bytes, read ? c.bytes : std::string());
        }
    }
}

TEST_F(FileBytesTest, AnEmptyFileThatGrowsIsRefused)
{
    changedPath = Write("empty.torrent", "");
    SetFileBytesReadSeam([](int) { Append("de"); });
    FileBytes bytes;
    DecodeStatus status;
    EXPECT_FALSE(bytes.ReadFileAt(dirFd_, "empty.torrent", status));
    EXPECT_EQ(status.error, DecodeError::ChangedWhileRead);
    EXPECT_EQ(bytes.size(), 0u);
}

// The clock that the test below gives the reads.
timespec fixedNow{};

TEST_F(FileBytesTest, AFileChangedAMomentBeforeItIsReadIsRecentlyModified)
{
    const std::string path = Write("fresh.torrent", "d1:ai1ee");
    FileBytes bytes;
    DecodeStatus status;
    // The real clock: the file was made just now.
    SetFileBytesClockSeam(nullptr);
    const bool readNow = bytes.ReadFileAt(dirFd_, "fresh.torrent", status);
    SetFileBytesClockSeam(SettledClock);
    ASSERT_TRUE(readNow);
    EXPECT_TRUE(status.recentlyModified);

    struct Case {
        const char* name;
        bool modificationTimeInThePast;  // set back, as a copy that keeps times does
        int64_t nowAfterChangeMs;        // the clock, in milliseconds after the status change
        bool recent;
    };
    const Case cases[] = {
        {"read at once", false, 0, true},
        {"read just under a second later", false, 990, true},
        {"read two seconds later", false, 2000, false},
        {"its time a little ahead of the clock", false, -500, true},
        {"its time far ahead of the clock", false, -5000, false},
        {"its modification time set back, read at once", true, 300, true},
        {"its modification time set back, read later", true, 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("fresh.torrent", "d1:ai1ee");
        if (c.modificationTimeInThePast) {
            const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        struct stat made {};
        ASSERT_EQ(::stat(path.c_str(), &made), 0);
        const int64_t ns = made.st_ctim.tv_nsec + c.nowAfterChangeMs * 1'000'000;
        fixedNow = {made.st_ctim.tv_sec + ns / 1'000'000'000, ns % 1'000'000'000};
        if (fixedNow.tv_nsec < 0) {
            fixedNow.tv_sec -= 1;
            fixedNow.tv_nsec += 1'000'000'000;
        }
        SetFileBytesClockSeam([] { return fixedNow; });
        const bool read = bytes.ReadFileAt(dirFd_, "fresh.torrent", status);
        SetFileBytesClockSeam(SettledClock);
        ASSERT_TRUE(read);
        EXPECT_EQ(status.recentlyModified, c.recent);
    }
}

}  // namespace
