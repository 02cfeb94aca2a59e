#include "text/percent_encoding.h"

#include <cstdint>

#include "text/hex.h"

std::string PercentEncode(std::string_view bytes, const KeptBytes& kept)
{
    size_t size = 0;
    for (const char c : bytes)
        size += kept[static_cast<uint8_t>(c)] ? 1 : 3;
    std::string encoded(size, '\0');
    char* out = encoded.data();
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (kept[byte]) {
            *out++ = c;
        } else {
            *out++ = '%';
            *out++ = kUpperHexDigits[byte >> 4];
            *out++ = kUpperHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}
