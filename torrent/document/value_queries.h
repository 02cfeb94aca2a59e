#pragma once
// The fields a load's facts read from the top-level and "info" dictionaries, over either reading
// of a document: a TreeValue of CTorrent's dictionaries or a FlatValue of a flat document
// (bencode/tree_value.h, bencode/flat_document.h). A value of another kind counts as absent.

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/utf8.h"

// The low 32 bits of an integer, read as signed.
inline int32_t Low32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The low 32 bits of "piece length"; 0 when absent.
template <typename Value>
int32_t PieceLengthIn(Value info)
{
    return Low32(info.Lookup("piece length").Integer());
}

// The bytes of one piece's SHA-1 in "pieces".
inline constexpr int64_t kPieceHashSize = 20;

// One piece per 20 bytes of a "pieces" text of `byteCount` bytes, a shorter last group included.
inline int32_t PieceCountOfBytes(int64_t byteCount)
{
    // In 64 bits: a length near INT32_MAX must not overflow while rounding up.
    return static_cast<int32_t>((byteCount + kPieceHashSize - 1) / kPieceHashSize);
}

// The pieces of "pieces"; 0 when it is no text.
template <typename Value>
int32_t PieceCountIn(Value info)
{
    return PieceCountOfBytes(static_cast<int64_t>(info.Lookup("pieces").Bytes().size()));
}

// The seconds since 1970 UTC of "creation date": the low 32 bits of the integer, read as a
// signed count; `absent` without that integer. None when the count reads as negative.
template <typename Value>
std::optional<int32_t> CreationSecondsIn(Value root, std::optional<int32_t> absent)
{
    const Value date = root.Lookup("creation date");
    const std::optional<int32_t> seconds = date.IsInteger() ? Low32(date.Integer()) : absent;
    // The conversion this tool was made for has no local time before 1970; keep that.
    if (seconds && *seconds < 0)
        return std::nullopt;
    return seconds;
}

// "private" is the integer 1.
template <typename Value>
bool IsPrivateInfo(Value info)
{
    const Value isPrivate = info.Lookup("private");
    return isPrivate.IsInteger() && isPrivate.Integer() == 1;
}

// "name.utf-8" when it is a well-formed, non-empty UTF-8 text, else "name".
template <typename Value>
std::string_view NameBytesIn(Value info)
{
    const std::string_view utf8Name = info.Lookup("name.utf-8").Bytes();
    return !utf8Name.empty() && IsValidUtf8(utf8Name) ? utf8Name : info.Lookup("name").Bytes();
}
