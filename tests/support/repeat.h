#pragma once
// Building long test inputs.

#include <cstddef>
#include <string>
#include <string_view>

// `piece` written `count` times.
inline std::string Repeat(std::string_view piece, size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}
