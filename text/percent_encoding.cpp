/*
 * Percent-encodes bytes: a byte marked in `kept` stays as it is, any other becomes "%" and two
 * uppercase hex digits, appended after what `out` already holds.
 */
#include "text/percent_encoding.h"

#include <cstdint>

#include "text/hex.h"

void AppendPercentEncoded(std::string& out, std::string_view bytes, const KeptBytes& kept)
{
    // The first pass counts the exact size, so one resize is enough and the second pass writes in
    // place; a space not kept gives "%20".
    size_t size = 0;
    for (const char c : bytes)
        size += kept[static_cast<uint8_t>(c)] ? 1 : 3;
    const size_t start = out.size();
    out.resize(start + size);
    char* at = out.data() + start;
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (kept[byte]) {
            *at++ = c;
        } else {
            *at++ = '%';
            *at++ = kUpperHexDigits[byte >> 4];
            *at++ = kUpperHexDigits[byte & 0x0F];
        }
    }
}

std::string PercentEncode(std::string_view bytes, const KeptBytes& kept)
{
    std::string encoded;
    AppendPercentEncoded(encoded, bytes, kept);
    return encoded;
}
