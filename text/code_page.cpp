#include "text/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

#include "text/utf8.h"

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
// What iconv_open answers when it fails: (iconv_t)-1, by its interface.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)

bool IsNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':' || c == '+';
}

bool IsPlainName(std::string_view name)
{
    return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), IsNameByte);
}

// "UTF-8", "utf8", "Utf_8"...
bool NamesUtf8(std::string_view name)
{
    std::string letters;
    for (const char c : name) {
        if (c != '-' && c != '_')
            letters += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return letters == "UTF8";
}

// A converter from `codePage` to UTF-8; kNoConverter when iconv does not know the name.
iconv_t OpenFrom(std::string_view codePage)
{
    if (!IsPlainName(codePage))
        return kNoConverter;
    const std::string name(codePage);
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == kNoConverter && errno == ENOMEM)
        throw std::bad_alloc();
    return converter;
}

char* AppendReplacement(char* out)
{
    return std::copy(kReplacementCharacter.begin(), kReplacementCharacter.end(), out);
}

// Reads `bytes` through `converter` (kNoConverter: ASCII stays, every other byte is marked).
std::string Convert(iconv_t converter, std::string_view bytes)
{
    std::string out;
    if (bytes.empty())
        return out;
    // Room for 4 bytes of UTF-8 a byte: a character takes at least one byte and gives at most
    // 4, U+FFFD 3 for one byte; the loop below grows it for the rest.
    out.resize(bytes.size() * 4);
    char* outNext = out.data();
    if (converter == kNoConverter) {
        for (const char c : bytes) {
            if (static_cast<uint8_t>(c) < 0x80)
                *outNext++ = c;
            else
                outNext = AppendReplacement(outNext);
        }
        out.resize(static_cast<size_t>(outNext - out.data()));
        return out;
    }
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
    char* in = const_cast<char*>(bytes.data());            // iconv's signature; it does not write there
    size_t inLeft = bytes.size();
    size_t outLeft = out.size();
    // More room, for the rare code page that writes more than 4 bytes for one it reads.
    const auto grow = [&out, &outNext, &outLeft] {
        const auto used = static_cast<size_t>(outNext - out.data());
        out.resize(out.size() * 2 + 16);
        outNext = out.data() + used;
        outLeft = out.size() - used;
    };
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &outNext, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // EILSEQ: no sequence starts at this byte. EINVAL: the text ends inside a sequence.
        // Either way that byte becomes U+FFFD and decoding goes on with the next.
        if (outLeft < kReplacementCharacter.size())
            grow();
        outNext = AppendReplacement(outNext);
        outLeft -= kReplacementCharacter.size();
        ++in;
        --inLeft;
    }
    // A stateful code page may owe a last sequence back to its initial state.
    while (iconv(converter, nullptr, nullptr, &outNext, &outLeft) == static_cast<size_t>(-1) && errno == E2BIG)
        grow();
    out.resize(static_cast<size_t>(outNext - out.data()));
    return out;
}

}  // namespace

bool IsKnownCodePage(std::string_view name)
{
    const iconv_t converter = OpenFrom(name);
    if (converter == kNoConverter)
        return false;
    iconv_close(converter);
    return true;
}

TextDecoder::TextDecoder(std::string_view declared, std::string_view fallback)
    : declared_(declared), fallback_(fallback)
{
}

TextDecoder::~TextDecoder()
{
    if (converter_)
        iconv_close(static_cast<iconv_t>(converter_));
}

void TextDecoder::Open()
{
    if (opened_)
        return;
    iconv_t converter = kNoConverter;
    if (!NamesUtf8(declared_))
        converter = OpenFrom(declared_);
    codePage_ = converter != kNoConverter ? declared_ : fallback_;
    if (converter == kNoConverter)
        converter = OpenFrom(fallback_);
    converter_ = converter != kNoConverter ? converter : nullptr;
    opened_ = true;
}

std::string_view TextDecoder::CodePage()
{
    Open();
    return codePage_;
}

std::string TextDecoder::ToUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    Open();
    return Convert(converter_ ? static_cast<iconv_t>(converter_) : kNoConverter, bytes);
}

std::string CodePageToUtf8(std::string_view bytes, std::string_view codePage)
{
    const iconv_t converter = OpenFrom(codePage);
    std::string text;
    try {
        text = Convert(converter, bytes);
    } catch (...) {
        if (converter != kNoConverter)
            iconv_close(converter);
        throw;
    }
    if (converter != kNoConverter)
        iconv_close(converter);
    return text;
}

std::string TextAsUtf8(std::string_view bytes, std::string_view declared, std::string_view fallback)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return TextDecoder(declared, fallback).ToUtf8(bytes);
}

std::string Gb18030ToUtf8(std::string_view bytes)
{
    return CodePageToUtf8(bytes, kDefaultCodePage);
}

std::string TextAsUtf8(std::string_view bytes)
{
    return TextAsUtf8(bytes, {}, kDefaultCodePage);
}

std::string PathAsUtf8(std::string_view path)
{
    if (IsValidUtf8(path))
        return std::string(path);
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        out += TextAsUtf8(part);
        if (slash == std::string_view::npos)
            return out;
        out += '/';
        start = slash + 1;
    }
}
