// Why a file did not load: each reason from a file that shows it, through CTorrent::LoadFile,
// GetTorrentFileInfo and GetTorrentFileInfoWithLinks alike, and its code and sentence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bencode/decoder.h"
#include "bencode/file_bytes.h"
#include "tests/support/repeat.h"
#include "tests/support/settled_clock.h"
#include "tests/torrent/temp_file.h"
#include "torrent/document/torrent.h"
#include "torrent/load/torrent_facts.h"
#include "torrent/outcome/load_failure.h"
#include "torrent/record/host_heap.h"
#include "torrent/record/record_with_links.h"
#include "torrent/record/torrent_file_info.h"

namespace {

// An open descriptor of the folder that holds `path`, and the file's name in it.
struct FolderAndName {
    // Splits the path at its last '/'. "a.torrent" gives folder "." and name "a.torrent".
    // "/x.torrent" gives folder "/" and name "x.torrent". "/tmp/d/f" gives "/tmp/d" and "f".
    // Because of O_DIRECTORY, fd stays negative when the folder cannot be opened as a directory;
    // callers check fd >= 0.
    explicit FolderAndName(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    // Only a descriptor that was opened is closed. Copying is deleted so that no two objects close
    // the same descriptor.
    ~FolderAndName()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FolderAndName(const FolderAndName&) = delete;
    FolderAndName& operator=(const FolderAndName&) = delete;

    int fd = -1;
    std::string name;
};

// The outcome each of the loaders gives for `path`, by path and by folder and name, which must
// all agree.
LoadOutcome OutcomeOfAllLoaders(const std::string& path)
{
    // Runs five loads of the same file. Each one's LastLoadOutcome is read right after it and
    // before the next load, so every outcome belongs to its own loader.
    CTorrent torrent;
    const bool loaded = torrent.LoadFile(path);
    const LoadOutcome outcome = LastLoadOutcome();
    EXPECT_EQ(loaded, outcome.Loaded());

    // Records are allocated through the registered host heap, so it is registered before the first
    // record is made. Each record is torn down in two steps: FreeTorrentFileInfo frees its
    // contents, then the host heap releases the block itself.
    RegisterHostHeap(ProcessHostHeap());
    TorrentFileInfo* info = GetTorrentFileInfo(path.c_str());
    const LoadOutcome recordOutcome = LastLoadOutcome();
    EXPECT_EQ(info->infoHash != nullptr, outcome.Loaded());
    FreeTorrentFileInfo(*info);
    RegisteredHostHeap().release(info);

    TorrentLinks links;
    info = GetTorrentFileInfoWithLinks(path.c_str(), links);
    const LoadOutcome linksOutcome = LastLoadOutcome();
    // A file that does not load leaves its link as the bare btih prefix with no hash after it.
    EXPECT_EQ(links.link != kBtihPrefix, outcome.Loaded());
    FreeTorrentFileInfo(*info);
    RegisteredHostHeap().release(info);

    // The folder-and-name loaders must match the path-based ones in result and link.
    const FolderAndName at(path);
    EXPECT_GE(at.fd, 0);
    CTorrent torrentAt;
    EXPECT_EQ(torrentAt.LoadFileAt(at.fd, at.name), loaded);
    const LoadOutcome loadAtOutcome = LastLoadOutcome();
    EXPECT_EQ(LinksOf(torrentAt).link, LinksOf(torrent).link);

    TorrentLinks linksAt;
    info = GetTorrentFileInfoWithLinksAt(at.fd, at.name.c_str(), linksAt);
    const LoadOutcome linksAtOutcome = LastLoadOutcome();
    EXPECT_EQ(linksAt.link, links.link);
    EXPECT_EQ(linksAt.fullLink, links.fullLink);
    FreeTorrentFileInfo(*info);
    RegisteredHostHeap().release(info);

    // The four other outcomes must match the first in failure, errno, offset and warnings. Because
    // std::equal is given both ranges, it also requires the same number of warnings in the same
    // order.
    for (const LoadOutcome& other : {recordOutcome, linksOutcome, loadAtOutcome, linksAtOutcome}) {
        EXPECT_EQ(other.failure, outcome.failure);
        EXPECT_EQ(other.systemError, outcome.systemError);
        EXPECT_EQ(other.offset, outcome.offset);
        EXPECT_TRUE(
            std::equal(other.warnings.begin(), other.warnings.end(), outcome.warnings.begin(), outcome.warnings.end()));
    }
    return outcome;
}

// offset is -1 wherever no decoding position applies. code is nullptr only for LoadFailure::None,
// whose FailureCode is null.
struct BytesCase {
    const char* name;
    std::string bytes;
    LoadFailure failure;
    int64_t offset;  // for NotBencode: where decoding stopped
    const char* code;
};

TEST(LoadFailure, FromTheBytesOfTheFile)
{
    // Each value doubles the work of its parent: l D(25) e, D(0) = 0:, D(k) = d1:al0: D(k-1) e1:a0:e.
    std::string doubling = "0:";
    // Each round adds only 14 bytes ("d1:al0:" and "e1:a0:e"). After 25 rounds the string is 2 +
    // 25 × 14 = 352 bytes, small for the work it asks.
    for (int k = 0; k < 25; ++k)
        doubling = "d1:al0:" + doubling + "e1:a0:e";
    // Offsets point at the start of the value that fails. In "d1:ai12" the unfinished integer
    // starts at byte 4; in "d1:ai1ei2ei3ee" the integer key starts at byte 7. In
    // "d4:infod1:ai1e1:ai2ee" the second "1:a" starts at byte 14. The AppleDouble bytes are built
    // with an explicit length of 16 so the embedded zero bytes are kept. "lxyz" is reported as not
    // a dictionary, not as bad bencode. The too-deep document is one level deeper than
    // kMaxNestingDepth once the top dictionary is counted.
    const BytesCase cases[] = {
        {"loads", "d4:infod6:lengthi1e4:name1:aee", LoadFailure::None, -1, nullptr},
        {"no info: a warning", "d7:comment3:abce", LoadFailure::NoInfoDictionary, -1, "no-info"},
        {"info of another kind: a warning", "d4:info4:spame", LoadFailure::NoInfoDictionary, -1, "no-info"},
        {"empty file", "", LoadFailure::EmptyFile, -1, "empty-file"},
        {"web page", "<!DOCTYPE html><html><body>404</body></html>", LoadFailure::HtmlPage, -1, "html-page"},
        {"web page after a byte-order mark and white space", "\xEF\xBB\xBF \r\n\t<HTML>", LoadFailure::HtmlPage, -1,
         "html-page"},
        {"XML", "<?xml version=\"1.0\"?><error/>", LoadFailure::HtmlPage, -1, "html-page"},
        {"a tag that is no page", "<b>d</b>", LoadFailure::NotBencode, 0, "not-bencode"},
        {"AppleDouble", std::string("\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X", 16), LoadFailure::AppleDouble, -1,
         "appledouble"},
        {"a repeated key inside info", "d4:infod1:ai1e1:ai2ee4:name1:xe", LoadFailure::DuplicateKey, 14,
         "duplicate-key"},
        {"a repeated key at the top level loads", "d1:ai1e1:ai2ee", LoadFailure::NoInfoDictionary, -1, "no-info"},
        {"a list that is no bencode is still no dictionary", "lxyz", LoadFailure::NotDictionary, -1, "not-dictionary"},
        {"not bencode at the start", "hello", LoadFailure::NotBencode, 0, "not-bencode"},
        {"integer without an e", "d1:ai12", LoadFailure::NotBencode, 4, "not-bencode"},
        {"key that is no string", "d1:ai1ei2ei3ee", LoadFailure::NotBencode, 7, "not-bencode"},
        {"string past the end", "d1:a99:xe", LoadFailure::NotBencode, 4, "not-bencode"},
        {"list", "le", LoadFailure::NotDictionary, -1, "not-dictionary"},
        {"integer", "i1e", LoadFailure::NotDictionary, -1, "not-dictionary"},
        {"nested too deep", "d1:a" + Repeat("l", kMaxNestingDepth) + "e", LoadFailure::TooDeep, -1, "too-deep"},
        {"too many values", "d1:al" + Repeat("le", kMaxValueCount) + "ee", LoadFailure::TooManyValues, -1,
         "too-many-values"},
        {"over the work budget", "d1:al" + doubling + "ee", LoadFailure::OverBudget, -1, "over-budget"},
    };
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(c.bytes);
        const LoadOutcome outcome = OutcomeOfAllLoaders(file.path());
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.offset, c.offset);
        EXPECT_STREQ(FailureCode(outcome.failure), c.code);
    }
}

TEST(LoadFailure, FromTheFileSystem)
{
    // The two-byte file only supplies a temporary folder. The fifo and the sparse files are made
    // beside it and unlinked at the end.
    const TempFile file("de");
    const std::string folder = file.path().substr(0, file.path().rfind('/'));
    const std::string fifo = folder + "/fifo.torrent";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse files: nothing but their first byte is written.
    const auto sparse = [&folder](const char* name, char first, off_t size) {
        std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, &first, 1), 1);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return path;
    };
    // One byte over kMaxFileSize, so the size check alone refuses it.
    const std::string large = sparse("large.torrent", 'd', kMaxFileSize + 1);
    // Refused by its first byte, long before its size counts: nothing of it is read.
    const std::string zeros = sparse("zeros.torrent", '\0', off_t{1} << 30);
    // Its first byte 'l' already shows the top level is a list, so this 1 GiB file is expected to
    // fail as not a dictionary rather than as too large.
    const std::string list = sparse("list.torrent", 'l', off_t{1} << 30);

    struct Case {
        std::string path;
        LoadFailure failure;
        int systemError;
        const char* sentence;
    };
    // The folder itself, the fifo and /dev/zero are each not a regular file, and their systemError
    // is 0. Only the open failures carry an errno, and their sentence includes its strerror text.
    const Case cases[] = {
        {folder + "/missing.torrent", LoadFailure::CannotOpen, ENOENT, "cannot open: No such file or directory"},
        {"", LoadFailure::CannotOpen, ENOENT, "cannot open: No such file or directory"},
        {folder, LoadFailure::NotRegularFile, 0, "not a regular file"},
        {fifo, LoadFailure::NotRegularFile, 0, "not a regular file"},
        {"/dev/zero", LoadFailure::NotRegularFile, 0, "not a regular file"},
        {large, LoadFailure::TooLarge, 0, "larger than 100 MiB"},
        {zeros, LoadFailure::NotBencode, 0, "not bencode (decoding stopped at byte 0)"},
        {list, LoadFailure::NotDictionary, 0, "the top level is not a dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The empty path goes through CTorrent::LoadFile alone. The comma operator runs that load
        // and then yields its LastLoadOutcome.
        const LoadOutcome outcome = c.path.empty() ? (void)CTorrent().LoadFile(""),
                          LastLoadOutcome()        : OutcomeOfAllLoaders(c.path);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.systemError, c.systemError);
        EXPECT_EQ(DescribeFailure(outcome), c.sentence);
    }
    ::unlink(fifo.c_str());
    ::unlink(large.c_str());
    ::unlink(zeros.c_str());
    ::unlink(list.c_str());
}

// Every loader reads through the same check: a file that grows between its size and its read
// (here by one byte at each load) does not load.
TEST(LoadFailure, AFileThatChangesWhileItIsRead)
{
    // The bytes stop one 'e' short of closing the top dictionary. The read seam appends an 'e'
    // during each read, so the size taken before the read never matches what is read.
    const TempFile file("d4:infod6:lengthi1e4:name1:a6:pieces20:abcdefghijklmnopqrst");
    // The seam gets a lambda without captures, so the path must live in static storage for the
    // lambda to reach it.
    static std::string path;
    path = file.path();
    SetFileBytesReadSeam([](int) { std::ofstream(path, std::ios::binary | std::ios::app) << 'e'; });
    const LoadOutcome outcome = OutcomeOfAllLoaders(file.path());
    // The seam is cleared so that later reads in this process see files as they are.
    SetFileBytesReadSeam(nullptr);
    EXPECT_EQ(outcome.failure, LoadFailure::ChangedWhileRead);
    EXPECT_STREQ(FailureCode(outcome.failure), "changed-while-read");
    EXPECT_EQ(DescribeFailure(outcome), "the file changed while it was read");
}

// A file cut at chosen points. Inside a string or an integer nothing decodes; between tokens the
// document still decodes, with its containers closed at the end of the file, and its link may
// name another torrent: it gets the warning truncated. Only the whole file goes without it.
TEST(LoadWarning, FilesCutShort)
{
    std::ifstream in(FixturePath("single_file.torrent"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(whole.substr(whole.size() - 2), "ee");  // "info", then the top level, close there
    // Gives the offset just past the first occurrence of a marker. For example, after("4:info") is
    // the first byte of info's value.
    const auto after = [&whole](std::string_view marker) { return whole.find(marker) + marker.size(); };
    struct Case {
        const char* name;
        size_t cut;
        LoadFailure failure;
        bool truncated;
        bool wholeFilesLink;
    };
    // wholeFilesLink is true only for cuts that remove nothing but closing 'e's. There the info
    // dictionary's bytes are all present, so the link is unchanged. The "right after the key info"
    // cut leaves the key with no value, so the file loads without an info dictionary.
    const Case cases[] = {
        {"whole file", whole.size(), LoadFailure::None, false, true},
        {"the top level's e missing", whole.size() - 1, LoadFailure::None, true, true},
        {"info's e missing too", whole.size() - 2, LoadFailure::None, true, true},
        {"between tokens inside info", after("9:notes.txt"), LoadFailure::None, true, false},
        {"right after the key info", after("4:info"), LoadFailure::NoInfoDictionary, true, false},
        {"between tokens before info", whole.find("13:creation date"), LoadFailure::NoInfoDictionary, true, false},
        {"inside the pieces string", after("6:pieces40:") + 10, LoadFailure::NotBencode, false, false},
        {"inside an integer", after("6:lengthi") + 3, LoadFailure::NotBencode, false, false},
    };
    // The uncut fixture's links are taken once, as the reference for every cut.
    TorrentLinks wholeLinks;
    RegisterHostHeap(ProcessHostHeap());
    TorrentFileInfo* info = GetTorrentFileInfoWithLinks(FixturePath("single_file.torrent").c_str(), wholeLinks);
    FreeTorrentFileInfo(*info);
    RegisteredHostHeap().release(info);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.cut) + " bytes");
        const TempFile file(whole.substr(0, c.cut));
        const LoadOutcome outcome = OutcomeOfAllLoaders(file.path());
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.warnings.Has(LoadWarning::Truncated), c.truncated);
        // Truncated must be the only warning. That holds only while the clock seam is
        // SettledClock, under which a freshly written temp file is not recently modified.
        EXPECT_EQ(outcome.warnings.size(), c.truncated ? 1u : 0u);
        TorrentLinks links;
        info = GetTorrentFileInfoWithLinks(file.path().c_str(), links);
        EXPECT_EQ(links.link == wholeLinks.link, c.wholeFilesLink);
        FreeTorrentFileInfo(*info);
        RegisteredHostHeap().release(info);
    }
    EXPECT_STREQ(WarningCode(LoadWarning::Truncated), "truncated");
    EXPECT_EQ(DescribeWarning(LoadWarning::Truncated, LoadOutcome{}),
              "the file ends inside an unfinished value: it may be cut short, and its link may name no torrent");
}

// A file changed a moment before it is read loads, with a warning that it may still be being
// written; through every loader, its facts included, and after a cut file's truncated.
TEST(LoadWarning, AFileChangedAMomentAgoIsRecentlyModified)
{
    std::ifstream in(FixturePath("single_file.torrent"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TempFile file(whole);
    const TempFile cut(whole.substr(0, whole.size() - 1));
    // The real clock is used here, and both temp files were written moments ago.
    SetFileBytesClockSeam(nullptr);  // the real clock: both were made just now
    const LoadOutcome outcome = OutcomeOfAllLoaders(file.path());
    const LoadOutcome cutOutcome = OutcomeOfAllLoaders(cut.path());
    const TorrentFacts facts = LoadFactsAt(AT_FDCWD, file.path().c_str());
    // SettledClock is restored before any ASSERT below can return early. Otherwise a failure would
    // leave the real clock in place for later tests.
    SetFileBytesClockSeam(SettledClock);
    EXPECT_EQ(outcome.failure, LoadFailure::None);
    ASSERT_EQ(outcome.warnings.size(), 1u);
    EXPECT_EQ(*outcome.warnings.begin(), LoadWarning::RecentlyModified);
    ASSERT_EQ(cutOutcome.warnings.size(), 2u);
    // Warnings keep a fixed order: recently-modified comes before truncated.
    EXPECT_EQ(cutOutcome.warnings.begin()[0], LoadWarning::RecentlyModified);
    EXPECT_EQ(cutOutcome.warnings.begin()[1], LoadWarning::Truncated);
    EXPECT_TRUE(facts.IsRecentlyModified());
    // Under SettledClock the same file reads as changed long ago.
    EXPECT_FALSE(LoadFactsAt(AT_FDCWD, file.path().c_str()).IsRecentlyModified());  // read long after
    EXPECT_STREQ(WarningCode(LoadWarning::RecentlyModified), "recently-modified");
    EXPECT_EQ(DescribeWarning(LoadWarning::RecentlyModified, outcome),
              "the file was changed a moment ago and may still be being written");
}

// Each fixture ends where its top-level dictionary closes, so a shorter piece of it can only
// load with that dictionary (or one inside it) left open: every cut that loads is truncated.
TEST(LoadWarning, EveryCutOfAFixtureThatLoadsIsTruncated)
{
    // Names are relative to the fixture folder, so the last one reaches into the links folder
    // beside it.
    for (const char* name : {"single_file.torrent", "multi_nested.torrent", "web_seeds.torrent",
                             "tracker_tiers.torrent", "../links/lt_hybrid.torrent"}) {
        SCOPED_TRACE(name);
        std::ifstream in(FixturePath(name), std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(whole.empty());
        int loaded = 0;
        // A memory file: thousands of rewrites of a disk file would wait for the disk.
        const int memory = ::memfd_create("cut", MFD_CLOEXEC);
        ASSERT_GE(memory, 0);
        // LoadFile takes a path, and /proc/self/fd/N opens the memory file by its descriptor. This
        // is a Linux path.
        const std::string path = "/proc/self/fd/" + std::to_string(memory);
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            // Truncating to 0 before writing makes the file hold exactly the first `cut` bytes,
            // with nothing left over from a longer earlier pass.
            ASSERT_EQ(::ftruncate(memory, 0), 0);
            ASSERT_EQ(::pwrite(memory, whole.data(), cut, 0), static_cast<ssize_t>(cut));
            CTorrent torrent;
            // Cuts that fail are skipped; only those that load must carry truncated. The loop
            // stops one byte short of the whole file.
            if (!torrent.LoadFile(path))
                continue;
            ++loaded;
            EXPECT_TRUE(LastLoadOutcome().warnings.Has(LoadWarning::Truncated)) << cut << " bytes";
        }
        ::close(memory);
        EXPECT_GT(loaded, 0);
        // The whole fixture, by contrast, must load with no warning at all.
        CTorrent torrent;
        ASSERT_TRUE(torrent.LoadFile(FixturePath(name)));
        EXPECT_TRUE(LastLoadOutcome().warnings.empty());
    }
}

TEST(LoadFailure, CodesAndSentences)
{
    struct Case {
        LoadOutcome outcome;
        const char* code;
        const char* sentence;
    };
    // Each LoadOutcome is written as {failure, systemError, offset}. NotBencode with its offset
    // left at the default names no byte in its sentence; with 1234 it does.
    const Case cases[] = {
        {{LoadFailure::None}, nullptr, ""},
        {{LoadFailure::CannotOpen, EACCES}, "cannot-open", "cannot open: Permission denied"},
        {{LoadFailure::NotRegularFile}, "not-regular-file", "not a regular file"},
        {{LoadFailure::TooLarge}, "too-large", "larger than 100 MiB"},
        {{LoadFailure::ReadError, EIO}, "read-error", "read error: Input/output error"},
        {{LoadFailure::ChangedWhileRead}, "changed-while-read", "the file changed while it was read"},
        {{LoadFailure::NotBencode, 0, 1234}, "not-bencode", "not bencode (decoding stopped at byte 1234)"},
        {{LoadFailure::NotBencode}, "not-bencode", "not bencode"},
        {{LoadFailure::EmptyFile}, "empty-file", "the file is empty"},
        {{LoadFailure::HtmlPage}, "html-page", "a web page (HTML), not a torrent: the download went wrong"},
        {{LoadFailure::AppleDouble},
         "appledouble",
         "a macOS AppleDouble file (the \"._\" companion of a file), not a torrent"},
        {{LoadFailure::DuplicateKey, 0, 14}, "duplicate-key", "a dictionary repeats a key (at byte 14)"},
        {{LoadFailure::TooDeep}, "too-deep", "nested deeper than 100"},
        {{LoadFailure::TooManyValues}, "too-many-values", "more than 10000000 values"},
        {{LoadFailure::OverBudget}, "over-budget", "too much work to decode for its size"},
        {{LoadFailure::OutOfMemory}, "out-of-memory", "out of memory"},
        {{LoadFailure::NotDictionary}, "not-dictionary", "the top level is not a dictionary"},
        {{LoadFailure::NoInfoDictionary}, "no-info", "no info dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_STREQ(FailureCode(c.outcome.failure), c.code);
        EXPECT_EQ(DescribeFailure(c.outcome), c.sentence);
        // Only None and NoInfoDictionary count as loaded. A document without info still loads.
        EXPECT_EQ(c.outcome.Loaded(),
                  c.outcome.failure == LoadFailure::None || c.outcome.failure == LoadFailure::NoInfoDictionary);
    }
}

}  // namespace
