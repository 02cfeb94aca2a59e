// UTF-8 checks and GB18030 decoding.
#include "text/utf8.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// Closes the converter when the decoding ends, however it ends.
class Converter {
public:
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle;
};

}  // namespace

// Lead byte ranges and the allowed range of the second byte, as the Unicode standard's table of
// well-formed byte sequences gives them; the bytes after the second are plain continuations.
bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p != end) {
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

std::string Gb18030ToUtf8(std::string_view bytes)
{
    std::string out;
    if (bytes.empty())
        return out;
    // A GB18030 sequence of 1, 2 or 4 bytes gives at most 4 bytes of UTF-8, and U+FFFD 3.
    out.resize(bytes.size() * 4);
    char* outNext = out.data();
    Converter converter("UTF-8", "GB18030");
    if (!converter.Ok()) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        // No converter at all: ASCII stays and every other byte is marked, so that no part of
        // the text goes missing without a trace.
        for (const char c : bytes) {
            if (static_cast<uint8_t>(c) < 0x80)
                *outNext++ = c;
            else
                outNext = std::copy(kReplacementCharacter.begin(), kReplacementCharacter.end(), outNext);
        }
        out.resize(static_cast<size_t>(outNext - out.data()));
        return out;
    }
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write there
    size_t inLeft = bytes.size();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(converter.handle, &in, &inLeft, &outNext, &outLeft) != static_cast<size_t>(-1))
            break;
        // EILSEQ: no sequence starts at this byte. EINVAL: the text ends inside a sequence.
        // Either way (and for any other answer, which the room reserved above rules out) that
        // byte becomes U+FFFD, no wider than the 4 bytes kept for it, and decoding goes on.
        outNext = std::copy(kReplacementCharacter.begin(), kReplacementCharacter.end(), outNext);
        outLeft -= kReplacementCharacter.size();
        ++in;
        --inLeft;
    }
    out.resize(static_cast<size_t>(outNext - out.data()));
    return out;
}

std::string TextAsUtf8(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? std::string(bytes) : Gb18030ToUtf8(bytes);
}
