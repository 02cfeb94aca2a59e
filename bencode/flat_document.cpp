#include "bencode/flat_document.h"

#include <cstring>
#include <limits>

#include "bencode/atom.h"
#include "bencode/decoder.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A container still open, and for a dictionary whether a key comes next and the last key read.
struct OpenContainer {
    uint32_t token = 0;
    bool dictionary = false;
    bool keyNext = true;
    std::string_view lastKey;
    bool hasKey = false;
};

class FlatParser {
public:
    FlatParser(std::string_view bytes, std::vector<FlatToken>& tokens) : bytes_(bytes), tokens_(tokens) {}

    bool Run()
    {
        tokens_.clear();
        // Offsets are 32-bit; a document is at most kMaxFileSize bytes anyway.
        if (bytes_.size() > std::numeric_limits<int32_t>::max())
            return false;
        do {
            if (pos_ >= bytes_.size())
                return false;  // a container left open: the tree decoder reads it as cut short
            if (!Step())
                return false;
        } while (depth_ > 0);
        return true;
    }

private:
    bool Step()
    {
        OpenContainer* open = depth_ > 0 ? &stack_[depth_ - 1] : nullptr;
        if (open && bytes_[pos_] == 'e') {
            if (open->dictionary && !open->keyNext)
                return false;  // a key without its value
            FlatToken& token = tokens_[open->token];
            token.length = static_cast<uint32_t>(pos_ + 1 - token.start);
            token.next = static_cast<uint32_t>(tokens_.size());
            ++pos_;
            --depth_;
            return true;
        }
        if (open && open->dictionary) {
            if (open->keyNext)
                return ReadKey(*open);
            open->keyNext = true;  // the value about to be read is the key's
        }
        return ReadValue();
    }

    bool ReadKey(OpenContainer& open)
    {
        if (!IsDigit(bytes_[pos_]) || !ReadString())
            return false;
        const FlatToken& key = tokens_.back();
        const std::string_view text = bytes_.substr(key.start, key.length);
        // Rising raw byte order (as std::string_view compares) without zero bytes: exactly how
        // the tree orders and spells them.
        if ((open.hasKey && !(open.lastKey < text)) || text.find('\0') != std::string_view::npos)
            return false;
        open.lastKey = text;
        open.hasKey = true;
        open.keyNext = false;
        return true;
    }

    bool ReadValue()
    {
        const char c = bytes_[pos_];
        if (c == 'i')
            return ReadInteger();
        if (IsDigit(c))
            return ReadString();
        if (c == 'l' || c == 'd')
            return Open(c == 'd' ? FlatKind::Dictionary : FlatKind::List);
        return false;
    }

    // Counts one more value against the tree decoder's bound. A container's `next` is set when
    // it closes; a scalar's is the token after it.
    bool Add(FlatToken token)
    {
        if (static_cast<int64_t>(tokens_.size()) >= kMaxValueCount)
            return false;
        token.next = static_cast<uint32_t>(tokens_.size() + 1);
        tokens_.push_back(token);
        return true;
    }

    bool Open(FlatKind kind)
    {
        if (depth_ >= kMaxNestingDepth)
            return false;
        const auto index = static_cast<uint32_t>(tokens_.size());
        if (!Add({static_cast<uint32_t>(pos_), 0, 0, kind}))
            return false;
        stack_[depth_++] = {index, kind == FlatKind::Dictionary, true, {}, false};
        ++pos_;
        return true;
    }

    // "i", an optional "-", digits without a leading zero ("0" alone, never "-0") that fit in
    // 64 bits, "e".
    bool ReadInteger()
    {
        const size_t start = pos_;
        size_t at = pos_ + 1;
        const bool negative = at < bytes_.size() && bytes_[at] == '-';
        at += negative ? 1 : 0;
        const size_t first = at;
        uint64_t magnitude = 0;
        constexpr uint64_t kLimit = uint64_t{std::numeric_limits<int64_t>::max()};
        for (; at < bytes_.size() && IsDigit(bytes_[at]); ++at) {
            const auto digit = static_cast<uint64_t>(bytes_[at] - '0');
            if (magnitude > (kLimit + 1 - digit) / 10)
                return false;
            magnitude = magnitude * 10 + digit;
        }
        const size_t digits = at - first;
        if (digits == 0 || at >= bytes_.size() || bytes_[at] != 'e')
            return false;
        if (bytes_[first] == '0' && (digits > 1 || negative))
            return false;
        if (!negative && magnitude > kLimit)
            return false;
        pos_ = at + 1;
        return Add({static_cast<uint32_t>(start), static_cast<uint32_t>(pos_ - start), 0, FlatKind::Integer});
    }

    // Digits without a leading zero ("0" alone), ":", that many bytes inside the buffer.
    bool ReadString()
    {
        constexpr size_t kMostDigits = 10;
        size_t at = pos_;
        uint64_t length = 0;
        for (; at < bytes_.size() && at - pos_ < kMostDigits && IsDigit(bytes_[at]); ++at)
            length = length * 10 + static_cast<uint64_t>(bytes_[at] - '0');
        if (at == pos_ || at >= bytes_.size() || bytes_[at] != ':')
            return false;
        if (bytes_[pos_] == '0' && at - pos_ > 1)
            return false;
        const size_t start = at + 1;
        if (length > bytes_.size() - start)
            return false;
        pos_ = start + length;
        return Add({static_cast<uint32_t>(start), static_cast<uint32_t>(length), 0, FlatKind::String});
    }

    std::string_view bytes_;
    std::vector<FlatToken>& tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
    OpenContainer stack_[kMaxNestingDepth];
};

}  // namespace

int64_t FlatValue::Integer() const
{
    if (!IsInteger())
        return 0;
    const FlatToken& token = tokens_[index_];
    const char* c = bytes_ + token.start + 1;
    const bool negative = *c == '-';
    c += negative ? 1 : 0;
    // Accumulated towards the sign's side, so the smallest value needs no special case.
    int64_t value = 0;
    for (; *c != 'e'; ++c)
        value = negative ? value * 10 - (*c - '0') : value * 10 + (*c - '0');
    return value;
}

std::string_view FlatValue::Bytes() const
{
    if (!IsString())
        return {};
    const FlatToken& token = tokens_[index_];
    return {bytes_ + token.start, token.length};
}

std::string_view FlatValue::Encoded() const
{
    if (!tokens_)
        return {};
    const FlatToken& token = tokens_[index_];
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
        const FlatToken& token = tokens_[index_];
        return {bytes_ + token.start + 1, token.length - 2};
    }
    std::string text(Bytes());
    ZeroBytesToSpaces(text.data(), text.size());
    return text;
}

FlatValue FlatValue::Lookup(std::string_view key) const
{
    FlatValue found;
    ForEachEntry([&found, key](std::string_view name, FlatValue value) {
        if (!found && name == key)
            found = value;
    });
    return found;
}

bool ParseFlat(std::string_view bytes, std::vector<FlatToken>& tokens)
{
    return FlatParser(bytes, tokens).Run();
}

namespace {

thread_local std::vector<FlatToken> threadTokens;

}  // namespace

std::vector<FlatToken>& ThreadFlatTokens() noexcept
{
    return threadTokens;
}

void TrimThreadFlatTokens() noexcept
{
    constexpr size_t kKeptTokens = size_t{1} << 16;
    if (threadTokens.capacity() > kKeptTokens)
        std::vector<FlatToken>().swap(threadTokens);
}
