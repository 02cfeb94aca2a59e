/*
 * Writes bytes as lowercase hex digits; LowerHex sizes a string and lets WriteLowerHex fill it.
 */
#include "text/hex.h"

char* WriteLowerHex(const uint8_t* bytes, size_t count, char* out) noexcept
{
    for (size_t i = 0; i < count; ++i) {
        *out++ = kLowerHexDigits[bytes[i] >> 4];
        *out++ = kLowerHexDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string LowerHex(std::string_view bytes)
{
    // Two digits a byte, so 3 bytes give 6 characters.
    std::string hex(bytes.size() * 2, '\0');
    WriteLowerHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), hex.data());
    return hex;
}
