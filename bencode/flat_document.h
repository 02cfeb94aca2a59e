#pragma once
// A canonical bencoded document read in one pass into a flat array of tokens, for loads that
// only look values up: no value object, map node or key string is made for any entry.
//
// Each token is one value (a dictionary's keys included) in the order its bytes come, and says
// where the value after it and its subtree starts, so a container's items are walked by skipping.
// Only documents the encoder would write byte for byte are taken (keys strictly rising and
// without zero bytes, integers and lengths without leading zeros, every container closed); for
// any other the parse gives up and the caller decodes the tree (bencode/decoder.h), which then
// says what is wrong with it. Documents past the tree decoder's bounds (kMaxNestingDepth,
// kMaxValueCount) are given up the same way, so those bounds and their failures stay the tree's.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

enum class FlatKind : uint8_t { Integer, String, List, Dictionary };

struct FlatToken {
    // A string's first byte after the colon; any other value's first byte.
    uint32_t start;
    // A string's byte count; a container's bytes from its first to its last; an integer's value,
    // low 32 bits (read once, at the parse).
    uint32_t length;
    // The index of the token after this value and everything inside it; an integer's value, high
    // 32 bits (the token after an integer is always the next one).
    uint32_t next;
    FlatKind kind;
};

// The tokens of one parse, in storage that a later parse reuses. Its tokens are never initialized
// before the parse writes them: storage for a large document costs no pass of its own.
class FlatTokens {
public:
    size_t Size() const { return size_; }
    const FlatToken* Data() const { return storage_.get(); }
    size_t Capacity() const { return capacity_; }
    // Room for at least `count` tokens, the first Size() kept. std::bad_alloc when memory runs out.
    FlatToken* Grow(size_t count);
    void SetSize(size_t size) { size_ = size; }
    // Lets go of the storage.
    void Release() noexcept;

private:
    std::unique_ptr<FlatToken[]> storage_;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

// One value of a parsed document, or none (a lookup that found nothing): every question about
// none, or about a value of another kind, has the empty answer (false, 0, no bytes, no items).
// Valid while the tokens and bytes it was made from are.
class FlatValue {
public:
    FlatValue() = default;
    FlatValue(const FlatToken* tokens, const char* bytes, uint32_t index)
        : tokens_(tokens), bytes_(bytes), index_(index)
    {
    }

    explicit operator bool() const { return tokens_ != nullptr; }
    bool IsInteger() const { return Is(FlatKind::Integer); }
    bool IsString() const { return Is(FlatKind::String); }
    bool IsList() const { return Is(FlatKind::List); }
    bool IsDictionary() const { return Is(FlatKind::Dictionary); }
    int64_t Integer() const
    {
        if (!IsInteger())
            return 0;
        const FlatToken& token = tokens_[index_];
        return static_cast<int64_t>(uint64_t{token.next} << 32 | token.length);
    }
    // A string's bytes.
    std::string_view Bytes() const
    {
        if (!IsString())
            return {};
        const FlatToken& token = tokens_[index_];
        return {bytes_ + token.start, token.length};
    }
    // The value's own bytes, which are its canonical encoding.
    std::string_view Encoded() const;
    // A dictionary's value under exactly `key`. Inline, so that a key known where it is asked
    // for is compared without a call.
    FlatValue Lookup(std::string_view key) const
    {
        if (!IsDictionary())
            return {};
        const uint32_t end = tokens_[index_].next;
        for (uint32_t at = index_ + 1; at < end; at = Next(at + 1)) {
            const FlatToken& name = tokens_[at];
            if (name.length == key.size() && std::memcmp(bytes_ + name.start, key.data(), key.size()) == 0)
                return FlatValue(tokens_, bytes_, at + 1);
        }
        return {};
    }
    // As CAtom::AsText gives it: a string's bytes with zero bytes as spaces, an integer's
    // decimal digits, nothing for a container.
    std::string AsText() const;

    // visit(FlatValue) for each item of a list, in order.
    template <typename Visit>
    void ForEachItem(Visit visit) const
    {
        if (!IsList())
            return;
        for (uint32_t at = index_ + 1; at < tokens_[index_].next; at = Next(at))
            visit(FlatValue(tokens_, bytes_, at));
    }
    // visit(key, FlatValue) for each entry of a dictionary, keys in rising byte order.
    template <typename Visit>
    void ForEachEntry(Visit visit) const
    {
        if (!IsDictionary())
            return;
        for (uint32_t at = index_ + 1; at < tokens_[index_].next; at = Next(at + 1))
            visit(FlatValue(tokens_, bytes_, at).Bytes(), FlatValue(tokens_, bytes_, at + 1));
    }

private:
    bool Is(FlatKind kind) const { return tokens_ && tokens_[index_].kind == kind; }
    uint32_t Next(uint32_t at) const { return tokens_[at].kind == FlatKind::Integer ? at + 1 : tokens_[at].next; }

    const FlatToken* tokens_ = nullptr;
    const char* bytes_ = nullptr;
    uint32_t index_ = 0;
};

// Parses the value at the start of `bytes` into `tokens` (emptied first; bytes after the value
// are ignored, as the tree decoder ignores them). False when the document is not canonical or is
// past a bound: then `tokens` means nothing and the tree decoder is the one to ask. Never reads
// outside `bytes`; std::bad_alloc when memory runs out.
[[nodiscard]] bool ParseFlat(std::string_view bytes, FlatTokens& tokens);

// Token storage kept from one parse to the next on this thread, so that converting many files
// allocates it once.
FlatTokens& ThreadFlatTokens() noexcept;
// Lets go of that storage when it grew past what common files need (a huge file's tokens).
void TrimThreadFlatTokens() noexcept;

// The first value of tokens ParseFlat filled from `bytes`.
inline FlatValue FlatRoot(const FlatTokens& tokens, std::string_view bytes)
{
    return tokens.Size() == 0 ? FlatValue() : FlatValue(tokens.Data(), bytes.data(), 0);
}
