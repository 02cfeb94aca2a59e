#pragma once
// TorrentFacts as a compact string of bytes and back, for a store (the catalog) that keeps each
// file's facts and makes every output again from them with any options.
//
// The bytes start with a format number; a reader of this format refuses any other, so that facts
// written by a later format are made anew rather than misread. Integers are LEB128 varints
// (signed ones zigzag), texts a varint length and their bytes; failures and warnings go by their
// stable codes, so that a new code in the library reads old bytes as they were.

#include <optional>
#include <string>
#include <string_view>

#include "torrent/load/torrent_facts.h"

inline constexpr uint8_t kFactsFormat = 1;

// The bytes of `facts`. std::bad_alloc when memory runs out.
[[nodiscard]] std::string FactsToBytes(const TorrentFacts& facts);

// The facts FactsToBytes wrote: nothing for bytes of another format or that no FactsToBytes
// writes (cut short, trailing bytes, an unknown code, counts past the end, digests that do not
// fit the version, ...). Any bytes are safe to give: nothing is read past their end, and no count
// they hold is allocated before it is checked against the bytes left. FactsToBytes of the facts
// gives the same bytes again. std::bad_alloc when memory runs out.
//
// WithoutFiles reads all but the content's files (left empty); the bytes before them are checked
// as ever, those from them on not at all.
[[nodiscard]] std::optional<TorrentFacts> FactsFromBytes(std::string_view bytes,
                                                         FactsReading reading = FactsReading::Whole);
