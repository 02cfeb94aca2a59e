#pragma once
// A caller's FirstBytesCheck for the reader's tests: only what starts with "d" is read on.

#include <cstdint>
#include <string_view>

#include "bencode/file_bytes.h"

// The refusal DictionaryOnly gives, in its own terms.
inline constexpr uint8_t kNoDictionary = 7;

inline bool DictionaryOnly(std::string_view head, DecodeStatus& status) noexcept
{
    if (head.starts_with('d'))
        return true;
    status.error = DecodeError::Refused;
    status.refusal = kNoDictionary;
    return false;
}
