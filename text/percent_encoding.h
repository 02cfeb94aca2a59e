#pragma once
// Percent-encoding: the bytes of a set stay as they are, every other byte becomes "%" and its two
// uppercase hex digits.

#include <array>
#include <string>
#include <string_view>

// Which of the 256 byte values stay as they are.
using KeptBytes = std::array<bool, 256>;

// A-Z a-z 0-9 and the `extra` characters.
constexpr KeptBytes AlphanumericsAnd(std::string_view extra)
{
    KeptBytes kept{};
    for (int c = 0; c < 256; ++c)
        kept[static_cast<size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    for (const char c : extra)
        kept[static_cast<unsigned char>(c)] = true;
    return kept;
}

// The unreserved characters of a URI (RFC 3986): what may stand for itself in any component, so
// every value of a magnet link is encoded with this set.
inline constexpr KeptBytes kUriUnreserved = AlphanumericsAnd("-._~");

// `bytes` with every byte outside `kept` as %XX, uppercase hex (a space is %20, a zero byte %00).
// Any length: the only bound is memory (std::bad_alloc).
std::string PercentEncode(std::string_view bytes, const KeptBytes& kept = kUriUnreserved);
// PercentEncode(bytes, kept) appended to `out`, without a string of its own.
void AppendPercentEncoded(std::string& out, std::string_view bytes, const KeptBytes& kept = kUriUnreserved);
