#pragma once
// Bytes as hexadecimal text: the info hashes, the digests' text form, the dumps of raw bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// Writes the 2 * count lowercase hex digits of `bytes`, high four bits first, at `out` (no
// terminator) and returns the end of what it wrote.
char* WriteLowerHex(const uint8_t* bytes, size_t count, char* out) noexcept;

// The lowercase hex digits of `bytes`; std::bad_alloc when memory runs out.
std::string LowerHex(std::string_view bytes);
