#include "bencode/flat_document.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "bencode/atom.h"
#include "bencode/decoder.h"

namespace {

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

// A string's length and colon at `p`: digits without a leading zero ("0" alone), at most ten.
// Past the colon (the length in `length`), or null.
[[gnu::always_inline]] inline const char* StringHead(const char* p, const char* end, uint64_t& length)
{
    // Most lengths (keys, path parts) have one or two digits.
    if (end - p >= 3 && IsDigit(p[0])) {
        const auto first = static_cast<uint64_t>(p[0] - '0');
        if (p[1] == ':') {
            length = first;
            return p + 2;
        }
        if (first != 0 && IsDigit(p[1]) && p[2] == ':') {
            length = first * 10 + static_cast<uint64_t>(p[1] - '0');
            return p + 3;
        }
    }
    constexpr ptrdiff_t kMostDigits = 10;
    const char* const first = p;
    const char* const digitsEnd = end - p > kMostDigits ? p + kMostDigits : end;
    length = 0;
    for (; p < digitsEnd && IsDigit(*p); ++p)
        length = length * 10 + static_cast<uint64_t>(*p - '0');
    if (p == first || p == end || *p != ':' || (*first == '0' && p - first > 1))
        return nullptr;
    return p + 1;
}

// "i", an optional "-", digits without a leading zero ("0" alone, never "-0") that fit in
// 64 bits, "e" at `p`. Past its "e" (the value in `value`), or null.
const char* IntegerAt(const char* p, const char* end, uint64_t& value)
{
    ++p;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    const char* const first = p;
    // Nineteen digits fit in 64 unsigned bits; a canonical integer of twenty does not fit in 63.
    constexpr ptrdiff_t kMostDigits = 19;
    const char* const digitsEnd = end - p > kMostDigits ? p + kMostDigits : end;
    uint64_t magnitude = 0;
    for (; p < digitsEnd && IsDigit(*p); ++p)
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
    if (p == first || p == end || *p != 'e' || (*first == '0' && (p - first > 1 || negative)))
        return nullptr;
    constexpr uint64_t kLimit = uint64_t{std::numeric_limits<int64_t>::max()};
    if (magnitude > kLimit + (negative ? 1 : 0))
        return nullptr;
    value = negative ? 0 - magnitude : magnitude;
    return p + 1;
}

// A container still open; for a dictionary, the last key read (none yet: a null pointer).
struct OpenContainer {
    uint32_t token;
    bool dictionary;
    const char* lastKey;
    uint32_t lastKeyLength;
};

// The key after `open`'s last in rising raw byte order (as std::string_view compares), without
// zero bytes: exactly how the tree orders and spells a dictionary's keys. Keys are short: one
// pass over the bytes, no calls.
bool KeyFollows(const OpenContainer& open, const char* key, uint32_t length)
{
    int order = open.lastKey ? 0 : 1;  // < 0, 0, > 0: before, equal so far, after the last key
    for (uint32_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(key[i]);
        if (byte == 0)
            return false;
        if (order != 0)
            continue;
        if (i == open.lastKeyLength)
            order = 1;
        else if (byte != static_cast<unsigned char>(open.lastKey[i]))
            order = byte > static_cast<unsigned char>(open.lastKey[i]) ? 1 : -1;
    }
    return order > 0;
}

// One pass over the bytes, each token written in place: the only checks per value are those a
// canonical encoding and the tree decoder's bounds need. The pass keeps its position, count and
// depth in locals, where writing a token cannot make the compiler read them again.
class FlatParser {
public:
    FlatParser(std::string_view bytes, FlatTokens& tokens)
        : base_(bytes.data()), end_(bytes.data() + bytes.size()), tokens_(tokens)
    {
    }

    bool Run()
    {
        tokens_.SetSize(0);
        // Offsets are 32-bit; a document is at most kMaxFileSize bytes anyway.
        if (end_ - base_ > std::numeric_limits<int32_t>::max())
            return false;
        // A first guess at the count (a torrent's bytes are mostly its pieces), grown on demand.
        Reserve(0, static_cast<size_t>(end_ - base_) / 16 + 16);
        uint32_t count = 0;
        const bool parsed = Parse(count);
        tokens_.SetSize(parsed ? count : 0);
        return parsed;
    }

private:
    bool Parse(uint32_t& countOut)
    {
        const char* p = base_;
        FlatToken* tokens = data_;
        uint32_t count = 0;
        int depth = 0;
        const auto offset = [this](const char* at) { return static_cast<uint32_t>(at - base_); };
        for (;;) {
            if (p == end_)
                return false;  // a container left open: the tree decoder reads it as cut short
            if (count == capacity_ && !Room(count, tokens))
                return false;
            uint64_t length = 0;
            if (depth > 0) {
                OpenContainer& open = stack_[depth - 1];
                if (*p == 'e') {
                    FlatToken& token = tokens[open.token];
                    token.length = offset(p) + 1 - token.start;
                    token.next = count;
                    ++p;
                    if (--depth == 0)
                        break;
                    continue;
                }
                if (open.dictionary) {
                    p = StringHead(p, end_, length);
                    if (!p || length > static_cast<uint64_t>(end_ - p) ||
                        !KeyFollows(open, p, static_cast<uint32_t>(length)))
                        return false;
                    tokens[count] = {offset(p), static_cast<uint32_t>(length), count + 1, FlatKind::String};
                    ++count;
                    open.lastKey = p;
                    open.lastKeyLength = static_cast<uint32_t>(length);
                    p += length;
                    if (p == end_ || (count == capacity_ && !Room(count, tokens)))
                        return false;
                }
            }
            const char c = *p;
            if (c == 'l' || c == 'd') {
                if (depth >= kMaxNestingDepth)
                    return false;
                stack_[depth++] = {count, c == 'd', nullptr, 0};
                tokens[count] = {offset(p), 0, 0, c == 'd' ? FlatKind::Dictionary : FlatKind::List};
                ++count;
                ++p;
                continue;
            }
            const char* const start = p;
            if (c == 'i') {
                p = IntegerAt(p, end_, length);
                if (!p)
                    return false;
                tokens[count] = {offset(start), static_cast<uint32_t>(length), static_cast<uint32_t>(length >> 32),
                                 FlatKind::Integer};
            } else {
                p = StringHead(p, end_, length);
                if (!p || length > static_cast<uint64_t>(end_ - p))
                    return false;
                tokens[count] = {offset(p), static_cast<uint32_t>(length), count + 1, FlatKind::String};
                p += length;
            }
            ++count;
            if (depth == 0)
                break;
        }
        countOut = count;
        return true;
    }

    // Room for one more value past `count` within the tree decoder's bound; `tokens` follows the
    // storage.
    bool Room(uint32_t count, FlatToken*& tokens)
    {
        if (count >= static_cast<uint64_t>(kMaxValueCount))
            return false;
        Reserve(count, size_t{count} * 2);
        tokens = data_;
        return true;
    }

    void Reserve(uint32_t kept, size_t count)
    {
        const size_t bounded = std::min(count, static_cast<size_t>(kMaxValueCount));
        tokens_.SetSize(kept);
        data_ = tokens_.Grow(bounded);
        capacity_ = static_cast<uint32_t>(std::min(tokens_.Capacity(), static_cast<size_t>(kMaxValueCount)));
    }

    const char* const base_;
    const char* const end_;
    FlatTokens& tokens_;
    FlatToken* data_ = nullptr;  // tokens_'s storage, as Reserve last left it
    uint32_t capacity_ = 0;
    OpenContainer stack_[kMaxNestingDepth];
};

// The bytes of the canonical integer whose "i" is at `start`, its "e" included.
uint32_t IntegerLength(const char* start)
{
    const char* end = start + 1;
    while (*end != 'e')
        ++end;
    return static_cast<uint32_t>(end + 1 - start);
}

}  // namespace

FlatToken* FlatTokens::Grow(size_t count)
{
    if (count > capacity_) {
        auto grown = std::make_unique_for_overwrite<FlatToken[]>(count);
        if (size_ != 0)
            std::memcpy(grown.get(), storage_.get(), size_ * sizeof(FlatToken));
        storage_ = std::move(grown);
        capacity_ = count;
    }
    return storage_.get();
}

void FlatTokens::Release() noexcept
{
    storage_.reset();
    capacity_ = 0;
    size_ = 0;
}

std::string_view FlatValue::Encoded() const
{
    if (!tokens_)
        return {};
    const FlatToken& token = tokens_[index_];
    if (token.kind == FlatKind::Integer)
        return {bytes_ + token.start, IntegerLength(bytes_ + token.start)};
    if (token.kind != FlatKind::String)
        return {bytes_ + token.start, token.length};
    // The length's digits (as many as it has, being canonical) and colon before its bytes.
    size_t digits = 1;
    for (uint32_t rest = token.length; rest >= 10; rest /= 10)
        ++digits;
    const char* first = bytes_ + token.start - 1 - digits;
    return {first, token.length + digits + 1};
}

std::string FlatValue::AsText() const
{
    if (IsInteger()) {
        // Canonical: the digits between "i" and "e" are the decimal text.
        const char* start = bytes_ + tokens_[index_].start;
        return {start + 1, IntegerLength(start) - 2};
    }
    std::string text(Bytes());
    ZeroBytesToSpaces(text.data(), text.size());
    return text;
}

bool ParseFlat(std::string_view bytes, FlatTokens& tokens)
{
    return FlatParser(bytes, tokens).Run();
}

namespace {

thread_local FlatTokens threadTokens;

}  // namespace

FlatTokens& ThreadFlatTokens() noexcept
{
    return threadTokens;
}

void TrimThreadFlatTokens() noexcept
{
    constexpr size_t kKeptTokens = size_t{1} << 16;
    if (threadTokens.Capacity() > kKeptTokens)
        threadTokens.Release();
}
