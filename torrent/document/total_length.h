#pragma once
// The record's total length, the one rule the record and CTorrent::GetTotalLength share: every
// entry of "files" counts, padding files included. The links' "xl", the command line's
// "totalLength" and the window's size are the content length of WalkContent instead
// (torrent/document/content_files.h), which leaves padding out.

#include <cstdint>
#include <limits>

#include "torrent/document/typed_lookup.h"

// `total` + `length` for lengths that are never negative: a sum that would pass INT64_MAX is
// held there instead of wrapping.
inline int64_t AddLength(int64_t total, int64_t length)
{
    return length > std::numeric_limits<int64_t>::max() - total ? std::numeric_limits<int64_t>::max() : total + length;
}

// The info dictionary's "length" when it is an integer (a single-file torrent; it wins over a
// "files" list beside it), otherwise `sumOfEntries()`: the lengths of the file entries added
// with AddLength, 0 when there are none.
template <typename SumOfEntries>
int64_t TotalLengthOf(const CAtomDicti& info, SumOfEntries sumOfEntries)
{
    if (const CAtomLong* length = LookupInteger(info, "length"))
        return length->GetValue();
    return sumOfEntries();
}
