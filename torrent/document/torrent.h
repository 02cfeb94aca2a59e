#pragma once
// CTorrent: one metainfo document in memory, its info hash and the questions it answers.
//
// A torrent holds the decoded top-level dictionary (`root`) and its "info" dictionary
// (`infoDict`), each value once: infoDict takes over the entries of the "info" dictionary, which
// stays in root as an empty dictionary. The strings of both point into the file's bytes, and
// their values live in the decode's arena; the torrent keeps both. Every query only reads them: a missing key, or a value of another kind,
// gives a fixed default (an empty text, 0, no entries, the start of 1970), never an error.
// Texts are byte strings taken from the file as they are; no character encoding is applied.
// Nothing throws out of LoadFile and GetInfoHash; LastLoadOutcome() tells why a load failed.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "bencode/atom.h"
#include "bencode/atom_arena.h"
#include "bencode/file_bytes.h"
#include "torrent/outcome/load_failure.h"

struct DecodedDocument;

struct TrackerAddress {
    ByteString host;
    int32_t port = 0;
};

struct FileEntry {
    ByteString path;       // a backslash before each element of "path"
    int64_t length = 0;    // never negative
    int32_t position = 0;  // index of the entry in "files", from 0
};

// Local time as the C library's broken-down time gives it.
struct BrokenDownTime {
    int32_t second = 0;      // 0-59
    int32_t minute = 0;      // 0-59
    int32_t hour = 0;        // 0-23
    int32_t dayOfMonth = 0;  // 1-31; 0 only in the value that stands for "no time"
    int32_t month = 0;       // 0-11, January = 0
    int32_t yearsSince1900 = 0;
    int32_t dayOfWeek = 0;       // 0-6, Sunday = 0
    int32_t dayOfYear = 0;       // 0-365
    int32_t daylightSaving = 0;  // positive while daylight-saving time is in force

    // False for the all-zero value that GetCreationDate gives when there is no local time.
    bool HasTime() const { return dayOfMonth != 0; }
};

using PieceHash = std::array<uint8_t, 20>;

class CTorrent {
public:
    CTorrent() = default;
    virtual ~CTorrent();  // infoDict goes first, then root, then the storage of their values
    CTorrent(const CTorrent&) = delete;
    CTorrent& operator=(const CTorrent&) = delete;

    // True when the file holds a bencoded dictionary, which the torrent now holds (with or
    // without an "info" dictionary). An empty path, or one with a zero byte in it, is false
    // without touching the file system. A failed load keeps what the torrent held. Sets
    // LastLoadOutcome() of this thread.
    [[nodiscard]] bool LoadFile(const ByteString& path);
    // LoadFile for the file `name` of the open folder `dirFd`, opened with openat (AT_FDCWD:
    // the working folder; an absolute name ignores dirFd), so that a batch that holds its
    // folders open does not resolve each file's whole path again. LoadFile(path) is
    // LoadFileAt(AT_FDCWD, path).
    [[nodiscard]] bool LoadFileAt(int dirFd, const ByteString& name);
    // LoadFile for the bytes of the open stream `fd` (standard input, a pipe, a FIFO), read to
    // its end and at most kMaxFileSize of them; `fd` stays open.
    [[nodiscard]] bool LoadStream(int fd);
    // LoadStream for the bytes `source` gives (an archive's member).
    [[nodiscard]] bool LoadSource(ByteSource source);

    // SHA-1 of the canonical encoding of infoDict (the empty dictionary when there is none):
    // 40 lowercase hex digits, or with asHex false the 20 digest bytes through EscapeBytes.
    // When the file's own bytes of "info" were canonical, they are digested as they stand (the
    // encoding would be the same bytes); so a caller that changes infoDict after LoadFile gets
    // the hash of what was loaded. Empty when memory ran out.
    ByteString GetInfoHash(bool asHex) const;
    // The canonical encoding of infoDict, which the info hashes digest: the file's own bytes of
    // "info" when they were canonical, otherwise a new encoding that `storage` then holds. An
    // empty view when infoDict cannot be encoded; std::bad_alloc when memory runs out.
    std::string_view InfoEncoding(std::unique_ptr<char[]>& storage) const;
    // The bytes of the "info" dictionary exactly as they stand in the file (which clients that
    // do not re-encode it hash): the same as InfoEncoding's when the file's were canonical. An
    // empty view when there is no "info" dictionary or its bytes do not end in the file.
    std::string_view StoredInfoBytes() const;
    // Letters, digits and - _ . / stay; every other byte becomes %XX (uppercase hex).
    // A count of 0 or below gives the empty string.
    static ByteString EscapeBytes(const uint8_t* bytes, int32_t count);

    // Fills `trackers` (emptied first) from "announce", or from "announce-list" when that is a
    // list, which then replaces the "announce" entry. False exactly when "announce" is absent.
    bool GetTrackers(std::vector<TrackerAddress>& trackers) const;
    // ASCII A-Z to a-z in place; every other byte stays.
    static void ToLower(ByteString& text);
    // Completes an "announce-list" URL in place: "http://" in front when it occurs nowhere,
    // "/" at the end when missing. "", "\r\n", "\r" and "\n" are left as they are.
    static void NormalizeTrackerUrl(ByteString& url);
    // Host and port after the first "http://": port 80 without a ":", otherwise the number
    // after the first ":", which must have a "/" somewhere after it.
    static bool SplitTrackerUrl(const ByteString& url, ByteString& host, int32_t& port);

    ByteString GetComment() const;
    ByteString GetCreatedBy() const;
    ByteString GetName() const;
    // The low 32 bits of "piece length"; 0 when absent.
    int32_t GetPieceLength() const;
    // One entry per 20 bytes of "pieces"; a shorter last group is zero-filled. True when at
    // least one entry was made.
    bool GetPieceHashes(std::vector<PieceHash>& hashes) const;
    // The number of entries GetPieceHashes gives, counted without copying "pieces".
    int32_t GetPieceCount() const;
    // "length" when it is an integer, otherwise the sum over the file entries (0 for none),
    // held at INT64_MAX should the sum not fit.
    int64_t GetTotalLength() const;
    // All or nothing: any malformed element of "files" leaves `entries` empty.
    void GetFileEntries(std::vector<FileEntry>& entries) const;
    // What GetFileEntries gives, one entry at a time without building the list:
    // `visit(context, position, count, length, path)` for each entry in order (count: the
    // elements of "files"), the path in a buffer reused from one entry to the next. Returns the
    // number of entries; -1 when it stopped at a malformed one, and then the entries visited
    // so far are void (GetFileEntries gives none), which the caller must undo.
    int32_t VisitFileEntries(void* context, void (*visit)(void* context, int32_t position, int32_t count,
                                                          int64_t length, std::string_view path)) const;
    // The file entries as parallel lengths and paths; true when there is at least one.
    bool GetFiles(std::vector<int64_t>& lengths, std::vector<ByteString>& paths) const;
    // CreationSeconds() in local time; the all-zero value, HasTime() false, when it gives none.
    BrokenDownTime GetCreationDate() const;
    // The seconds since 1970 UTC of "creation date": the low 32 bits of the integer, read as a
    // signed count; `absent` for a torrent without that integer (absent or of another kind).
    // None when the count reads as negative: such a count has no date.
    std::optional<int32_t> CreationSeconds(std::optional<int32_t> absent = 0) const;

    CAtomDicti root;
    CAtomDicti infoDict;

private:
    LoadOutcome Load(int dirFd, const ByteString& name) noexcept;
    // Takes over a document that decoded.
    LoadOutcome Take(DecodedDocument& document) noexcept;
    // Takes over the document when it `decoded`, and sets LastLoadOutcome(); true when it loaded.
    bool TakeDecoded(bool decoded, DecodedDocument& document) noexcept;
    // The SHA-1 of the info dictionary's canonical encoding; false when memory ran out.
    bool InfoDigest(uint8_t digest[20]) const;

    FileBytes bytes_;  // the file's bytes, which the strings of both dictionaries point into
    AtomArena arena_;  // where the values of both dictionaries live
    const char* canonicalInfo_ = nullptr;
    int64_t canonicalInfoLength_ = 0;
    int64_t infoOffset_ = -1;  // where the "info" dictionary starts in bytes_; -1: none
};

// True when the info dictionary's "private" is the integer 1: only the torrent's own trackers
// may serve it.
[[nodiscard]] bool IsPrivate(const CTorrent& torrent);
