#pragma once
// The total length of a torrent's content, the one rule the record, the queries and the links
// share.

#include <cstdint>
#include <limits>

#include "torrent/typed_lookup.h"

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
