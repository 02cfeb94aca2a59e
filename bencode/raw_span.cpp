/*
 * Finds the offset just past one bencoded value with a depth counter instead of recursion. An
 * opening 'l' or 'd' adds a level and an 'e' removes one. An integer skips to its next 'e' and a
 * string skips its stated length. The scan returns as soon as the depth is back to zero.
 */
#include "bencode/raw_span.h"

#include <cstring>

#include "bencode/decoder.h"

std::optional<uint64_t> RawValueEnd(const char* buf, uint64_t len, uint64_t pos) noexcept
{
    int depth = 0;  // containers open around `pos`
    while (pos < len) {
        const char c = buf[pos];
        // An 'e' at depth zero starts no value, so it reaches the final else and fails.
        if (c == 'e' && depth > 0) {
            ++pos;
            if (--depth == 0)
                return pos;
            continue;
        }
        if (c == 'l' || c == 'd') {
            if (++depth > kMaxNestingDepth)
                return std::nullopt;
            ++pos;
            continue;
        }
        if (c == 'i') {
            const void* e = std::memchr(buf + pos, 'e', len - pos);
            if (!e)
                return std::nullopt;
            pos = static_cast<uint64_t>(static_cast<const char*>(e) - buf) + 1;
        } else if (c >= '0' && c <= '9') {
            uint64_t length = 0;
            while (pos < len && buf[pos] >= '0' && buf[pos] <= '9') {
                length = length * 10 + static_cast<uint64_t>(buf[pos++] - '0');
                // The scan stops once the count passes the buffer, since such a string could never
                // fit.
                if (length > len)
                    return std::nullopt;
            }
            // pos < len holds here, so len - pos - 1 cannot wrap. With len 10 and ':' at pos 2, at
            // most 7 bytes may follow.
            if (pos >= len || buf[pos] != ':' || length > len - pos - 1)
                return std::nullopt;
            pos += 1 + length;
        } else {
            return std::nullopt;
        }
        if (depth == 0)
            return pos;
    }
    return std::nullopt;
}
