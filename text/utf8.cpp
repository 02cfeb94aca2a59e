// The UTF-8 check.
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// Lead byte ranges and the allowed range of the second byte, as the Unicode standard's table of
// well-formed byte sequences gives them; the bytes after the second are plain continuations.
bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p != end) {
        // Runs of ASCII eight bytes at a time: names and paths are mostly ASCII.
        for (uint64_t word = 0; end - p >= 8; p += 8) {
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080) != 0)
                break;
        }
        if (p == end)
            break;
        const uint8_t lead = *p++;
        if (lead < 0x80)
            continue;
        int continuationCount = 0;
        uint8_t secondLow = 0x80;
        uint8_t secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuationCount = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuationCount = 2;
            if (lead == 0xE0)
                secondLow = 0xA0;  // shorter forms are overlong
            else if (lead == 0xED)
                secondHigh = 0x9F;  // U+D800 to U+DFFF are surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuationCount = 3;
            if (lead == 0xF0)
                secondLow = 0x90;  // overlong
            else if (lead == 0xF4)
                secondHigh = 0x8F;  // above U+10FFFF
        } else {
            return false;  // a stray continuation byte, C0, C1 or F5 to FF
        }
        if (end - p < continuationCount)
            return false;
        if (p[0] < secondLow || p[0] > secondHigh)
            return false;
        for (int i = 1; i < continuationCount; ++i) {
            if (!IsContinuation(p[i]))
                return false;
        }
        p += continuationCount;
    }
    return true;
}
