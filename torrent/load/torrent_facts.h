#pragma once
// TorrentFacts: what one load of a metainfo file found, whatever the caller's options. Made once
// per load; the links (with LinkOptions), the warnings, the command line's report and lines
// (with ReportOptions) and the window's row are all made from it, and a catalog stores it
// (torrent/load/facts_bytes.h) to make every output again without opening the file.
//
// A plain value: it owns all its bytes, with no pointer into the decoded document and nothing in
// the host heap. Texts are kept as the raw bytes the torrent holds, beside the code page it
// declares, and the trackers as the torrent lists them, because options read them anew: a
// default code page for texts that are not UTF-8 (--encoding), the torrent's trackers left out
// or others added, the hash of the info bytes as they stand (--hash=stored).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bencode/file_bytes.h"
#include "torrent/document/content_files.h"
#include "torrent/document/torrent_version.h"
#include "torrent/load/digests.h"
#include "torrent/outcome/load_failure.h"

class CTorrent;

struct TorrentFacts {
    // Why the file did not load, or what it says beside its link (its warnings). Everything
    // below is only for a file that loaded (outcome.Loaded()), and otherwise empty.
    LoadOutcome outcome;
    TorrentVersion version = TorrentVersion::V1;  // V1 for a magnet stub
    // The SHA-1 of the info dictionary's canonical encoding (of "de" for a file without one), or
    // a magnet stub's own info hash.
    Sha1Digest sha1{};
    // The SHA-256 of the same, for a hybrid or v2-only torrent.
    std::optional<Sha256Digest> sha256;
    // The same digests of the info bytes as they stand in the file, where those are known: the
    // SHA-1 unless v2-only, the SHA-256 unless v1. Equal to the canonical ones unless the
    // warning not-canonical says otherwise.
    std::optional<Sha1Digest> storedSha1;
    std::optional<Sha256Digest> storedSha256;
    // The name's bytes: "name.utf-8" when it is well-formed UTF-8 and not empty, else "name"; a
    // magnet stub's "display-name". Empty when none.
    std::string name;
    std::string encoding;                    // the top-level "encoding": the code page the torrent names
    std::vector<std::string> trackers;       // TrackerUrlsOf: announce-list's, else announce
    std::vector<std::string> webSeeds;       // WebSeedsOf
    int64_t contentLength = 0;               // the bytes of content, padding left out; 0 when unknown
    int32_t pieceLength = 0;                 // the low 32 bits of "piece length"
    int64_t pieceCount = 0;                  // a v2-only torrent's counted over its files
    bool isPrivate = false;                  // "private" is the integer 1
    std::optional<int32_t> creationSeconds;  // CTorrent::CreationSeconds; none when absent
    ContentFileTable files;                  // the content's files, padding left out

    bool IsMagnetStub() const { return outcome.warnings.Has(LoadWarning::MagnetStub); }
    // Read a moment after it was changed: a writer may not be done, so these facts are not to be
    // kept for later (a catalog reads the file again next time).
    bool IsRecentlyModified() const { return outcome.warnings.Has(LoadWarning::RecentlyModified); }
    bool operator==(const TorrentFacts& other) const;
};

// How much a load or a store reads: every fact (Whole), or all but the content's files
// (WithoutFiles: `files` left empty), which only a JSON line and a catalog show, so that the
// other outputs skip their cost. The rest is the same either way.
enum class FactsReading : uint8_t { Whole, WithoutFiles };

// The facts of a loaded torrent. `loaded` is the load's outcome: a file without an info
// dictionary (no-info) that is a magnet stub loads (failure none, with its warning); the
// warnings of the content follow the load's own, in this order: magnet-stub, not-canonical,
// v1-v2-mismatch, negative-length, no-name, tracker-credentials (none of them for a no-info file
// that is no stub). For an outcome that did not load, the facts hold it alone. Walks each file
// list once and digests each info encoding once. std::bad_alloc when memory runs out.
TorrentFacts FactsOf(const CTorrent& torrent, const LoadOutcome& loaded, FactsReading reading = FactsReading::Whole);
// The same for a torrent at hand, as if it had just loaded (no-info when it has no "info").
TorrentFacts FactsOf(const CTorrent& torrent, FactsReading reading = FactsReading::Whole);

// Loads the file `name` of the open folder `dirFd` (opened with openat; AT_FDCWD: the working
// folder; an absolute name ignores dirFd) and gives its facts. Never throws: running out of
// memory gives the facts of out-of-memory. LastLoadOutcome() is then facts.outcome. A null name
// is cannot-open.
TorrentFacts LoadFactsAt(int dirFd, const char* name, FactsReading reading = FactsReading::Whole);
// The same for the bytes of the open stream `fd`, as CTorrent::LoadStream reads them.
TorrentFacts LoadFactsFromStream(int fd, FactsReading reading = FactsReading::Whole);
// The same for the bytes `source` gives, as CTorrent::LoadSource reads them.
TorrentFacts LoadFactsFromSource(ByteSource source, FactsReading reading = FactsReading::Whole);
