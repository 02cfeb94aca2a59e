#include "app/rows/letter_case.h"

namespace {

// Code points beyond ASCII that have case or are the folded form of one that has: Latin beyond
// ASCII, Greek, Cyrillic, Armenian, Georgian, Cherokee and the rest up to U+1FFF, letterlike
// symbols and Roman numerals, circled letters, Glagolitic and Coptic, the Latin and Cyrillic
// extensions, the ligatures U+FB00 to U+FB17, fullwidth Latin, and everything beyond U+FFFF.
bool MayHaveCase(char32_t c)
{
    return (c >= 0xB5 && c <= 0x1FFF) || (c >= 0x2100 && c <= 0x218F) || (c >= 0x24B6 && c <= 0x24E9) ||
           (c >= 0x2C00 && c <= 0x2D2F) || (c >= 0xA640 && c <= 0xA7FF) || (c >= 0xAB70 && c <= 0xABBF) ||
           (c >= 0xFB00 && c <= 0xFB17) || (c >= 0xFF21 && c <= 0xFF5A) || c >= 0x10000;
}

}  // namespace

bool NeedsFullCaseFold(std::string_view text)
{
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at < end) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        // Two or three bytes of UTF-8; four bytes are beyond U+FFFF, anything else is not UTF-8.
        size_t extra = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (*at >= 0xC2 && *at <= 0xDF) {
            extra = 1;
            c = *at & 0x1FU;
            least = 0x80;
        } else if (*at >= 0xE0 && *at <= 0xEF) {
            extra = 2;
            c = *at & 0x0FU;
            least = 0x800;
        } else {
            return true;
        }
        if (size_t(end - at) <= extra)
            return true;
        for (size_t i = 1; i <= extra; ++i) {
            if ((at[i] & 0xC0U) != 0x80)
                return true;
            c = (c << 6U) | (at[i] & 0x3FU);
        }
        if (c < least || (c >= 0xD800 && c <= 0xDFFF) || MayHaveCase(c))
            return true;
        at += extra + 1;
    }
    return false;
}
