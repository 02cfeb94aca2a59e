#pragma once
// One member of an archive read whole into memory, within the bound any file has, and the
// torrent facts of those bytes: what both programs convert a member from.

#include <cstddef>
#include <memory>

#include "archive/archive_reader.h"
#include "torrent/load/torrent_facts.h"

struct MemberBytes {
    // Read whole; not a string, whose growth would write every byte once more.
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t capacity = 0;    // of `bytes`
    bool tooLarge = false;  // over the bound: fails without its bytes
};

// Reads the bytes of the member Next gave: all of them, or (tooLarge) none when it declares more
// than the bound, and no more than one byte past the bound when it only turns out larger. The
// archive may end up damaged instead (a member cut off). The storage of `spare`, the bytes of an
// earlier member, is read into when it has room: memory that is mapped already, where a new
// buffer for every member would fault in fresh pages. std::bad_alloc when memory runs out.
[[nodiscard]] MemberBytes ReadWholeMember(ArchiveReader& reader, const ArchiveMember& header, MemberBytes spare = {});

// The facts of a member read whole, as LoadFactsFromSource gives them; too-large for one over
// the bound.
[[nodiscard]] TorrentFacts FactsOfMember(const MemberBytes& member);
