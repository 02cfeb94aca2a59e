#pragma once
// The host's text and array forms, apart from the record so that the host heap can release them
// without knowing the record.

#include <cstdint>

// A zero-terminated byte string in the shared heap, or null. Null is the empty text: no
// operation hands out an allocated text of length zero.
using Text = char*;

// The host's array form: this header, then `elementCount` elements back to back.
struct HostArray {
    int32_t dimensionCount;  // always 1
    int32_t elementCount;
};

// The elements right after the header: int64_t for fileLengths, Text for filePaths.
inline int64_t* Int64Elements(HostArray* array)
{
    return reinterpret_cast<int64_t*>(array + 1);
}
inline const int64_t* Int64Elements(const HostArray* array)
{
    return reinterpret_cast<const int64_t*>(array + 1);
}
inline Text* TextElements(HostArray* array)
{
    return reinterpret_cast<Text*>(array + 1);
}
inline const Text* TextElements(const HostArray* array)
{
    return reinterpret_cast<const Text*>(array + 1);
}
