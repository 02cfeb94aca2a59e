#include "bencode/decoder.h"

#include "bencode/document.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t kMaxEncodedSize = std::numeric_limits<int32_t>::max();

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whitespace as strtoll skips it in the C locale.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The answer of the last forward search for one kind of byte: the first match at or after
// `from` is at `found` (the buffer length when there is none), so every later search that
// starts inside [from, found] has the same answer. Positions only move forward within one
// decode, so each search scans every byte at most once per decode.
struct SearchMemo {
    uint64_t from = 1;
    uint64_t found = 0;  // empty until the first search

    bool Covers(uint64_t pos) const { return pos >= from && pos <= found; }
};

// What one top-level decode remembers while it runs.
struct DecodeContext {
    DecodeContext(const char* b, uint64_t l)
        : buf(b), len(l), budget(kWorkFloor + kWorkPerByte * static_cast<int64_t>(l))
    {
    }

    const char* buf;
    uint64_t len;
    int64_t budget;
    int depth = 0;
    int64_t valueCount = 0;
    int64_t work = 0;
    // Strings point into `buf` instead of copying it (the caller keeps the bytes).
    bool borrowStrings = false;
    // The span of the last "info" value of the top-level dictionary, when canonical.
    const char* canonicalInfo = nullptr;
    int64_t canonicalInfoLength = 0;
    // Where the last "info" value of the top-level dictionary starts, whatever it is; -1: none.
    int64_t infoOffset = -1;
    // The first key that a dictionary below the top level repeats; -1: none.
    int64_t duplicateKeyOffset = -1;
    DecodeStatus status;
    // The items of the lists being decoded, innermost last: a list takes its items in one
    // allocation of their exact number once it is complete.
    std::vector<CAtom*> itemStack;
    SearchMemo nextE;         // first "e"
    SearchMemo nextNonDigit;  // first byte that is not a decimal digit
    SearchMemo nextNonZero;   // first byte that is not "0"

    // The first failure is the one reported; the enclosing values only pass it on.
    bool Fail(DecodeError error, int64_t offset = -1)
    {
        if (status.error == DecodeError::None)
            status = {error, 0, offset};
        return false;
    }

    // Counts one value made and `bytes` bytes taken.
    bool CountValue(int64_t bytes = 0)
    {
        if (++valueCount > kMaxValueCount)
            return Fail(DecodeError::TooManyValues);
        work += 1 + bytes;
        if (work > budget)
            return Fail(DecodeError::OverBudget);
        return true;
    }

    uint64_t FindE(uint64_t pos)
    {
        if (!nextE.Covers(pos)) {
            uint64_t at = pos;
            int32_t offset = 0;
            for (;;) {
                // FindBytes searches at most INT32_MAX bytes at a time.
                const uint64_t chunk = std::min<uint64_t>(len - at, std::numeric_limits<int32_t>::max());
                if (FindBytes(buf + at, static_cast<int32_t>(chunk), "e", 1, &offset)) {
                    at += static_cast<uint64_t>(offset);
                    break;
                }
                at += chunk;
                if (at >= len)
                    break;
            }
            nextE = {pos, at};
        }
        return nextE.found;
    }

    template <typename Match>
    uint64_t FindFirst(SearchMemo& memo, uint64_t pos, Match match)
    {
        if (!memo.Covers(pos)) {
            uint64_t at = pos;
            while (at < len && !match(buf[at]))
                ++at;
            memo = {pos, at};
        }
        return memo.found;
    }
};

// A decoded value and the size of its canonical encoding, which is its BencodedSize. The
// decoder keeps the size beside the value so that no container walks its subtree again.
// `canonical`: the value's bytes are exactly its canonical encoding, so it spans `size` bytes.
struct Decoded {
    std::unique_ptr<CAtom> value;
    int64_t size = 0;
    bool canonical = false;
};

Decoded DecodeAt(DecodeContext& ctx, uint64_t pos);

// The commonest integer, read without a search: "i", an optional "-", 1 to 18 digits without a
// leading zero (or "0" alone), then "e" - canonical, and too short to saturate. False, with
// nothing taken, for any other form, which DecodeIntegerAt then reads the general way.
bool ReadPlainInteger(const DecodeContext& ctx, uint64_t pos, int64_t& value, uint64_t& e)
{
    constexpr uint64_t kMostDigits = 18;
    uint64_t at = pos + 1;
    const bool negative = at < ctx.len && ctx.buf[at] == '-';
    at += negative ? 1 : 0;
    const uint64_t first = at;
    const uint64_t stop = std::min(ctx.len, first + kMostDigits);
    int64_t magnitude = 0;
    while (at < stop && IsDigit(ctx.buf[at]))
        magnitude = magnitude * 10 + (ctx.buf[at++] - '0');
    const uint64_t digits = at - first;
    // The byte after the digits read must be the "e": a further digit is a longer number.
    if (digits == 0 || at >= ctx.len || ctx.buf[at] != 'e')
        return false;
    if (ctx.buf[first] == '0' && (digits > 1 || negative))
        return false;  // a leading zero, or "-0": not canonical
    value = negative ? -magnitude : magnitude;
    e = at;
    return true;
}

// "i" [whitespace] [sign] digits ... "e": read like strtoll up to the first non-digit,
// saturating at the 64-bit limits; whatever follows up to the first "e" is ignored.
Decoded DecodeIntegerAt(DecodeContext& ctx, uint64_t pos)
{
    int64_t plain = 0;
    uint64_t plainEnd = 0;
    if (ReadPlainInteger(ctx, pos, plain, plainEnd)) {
        if (!ctx.CountValue())
            return {};
        return {std::make_unique<CAtomLong>(plain), static_cast<int64_t>(plainEnd - pos) + 1, true};
    }
    const uint64_t e = ctx.FindE(pos);
    if (e >= ctx.len) {
        ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
        return {};
    }
    if (!ctx.CountValue())
        return {};
    // Neither whitespace, a sign nor a digit is an "e", so the number ends before it.
    const char* c = ctx.buf + pos + 1;
    const char* const stop = ctx.buf + e;
    while (c < stop && IsSpace(*c))
        ++c;
    const bool negative = c < stop && *c == '-';
    if (c < stop && (*c == '-' || *c == '+'))
        ++c;
    // Accumulate towards the sign's side, so the smallest value needs no special case.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; c < stop && IsDigit(*c); ++c) {
        const int digit = *c - '0';
        if (negative)
            value = value < (kMin + digit) / 10 ? kMin : value * 10 - digit;
        else
            value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    char text[24];
    const auto textLength = static_cast<uint64_t>(std::to_chars(text, text + sizeof text, value).ptr - text);
    const bool canonical = e - pos - 1 == textLength && std::memcmp(ctx.buf + pos + 1, text, textLength) == 0;
    return {std::make_unique<CAtomLong>(value), static_cast<int64_t>(textLength) + 2, canonical};
}

// Where the bytes of a string value lie, and the size of its canonical encoding.
struct StringSpan {
    const char* bytes = nullptr;
    int32_t length = 0;
    int64_t size = 0;
    bool canonical = false;  // no leading zeros in the length
};

// The commonest length, read without a search: 1 to 10 digits without a leading zero (or "0"
// alone), then ":". Gives the position of the colon, or 0 for any other form, which ReadString
// then reads the general way.
uint64_t PlainLengthColon(const DecodeContext& ctx, uint64_t pos, int64_t& length)
{
    constexpr uint64_t kMostDigits = 10;
    const uint64_t stop = std::min(ctx.len, pos + kMostDigits);
    uint64_t at = pos;
    length = 0;
    while (at < stop && IsDigit(ctx.buf[at]))
        length = length * 10 + (ctx.buf[at++] - '0');
    const uint64_t digits = at - pos;
    // The byte after the digits read must be the ":": a further digit is a longer length.
    if (digits == 0 || at >= ctx.len || ctx.buf[at] != ':')
        return 0;
    if (ctx.buf[pos] == '0' && digits > 1)
        return 0;  // leading zeros
    return at;
}

// digits ":" bytes: the length digits run straight to the first ":", the length fits the
// signed 32-bit count and the bytes lie inside the buffer. Counts the value it reads.
bool ReadString(DecodeContext& ctx, uint64_t pos, StringSpan& span)
{
    int64_t plainLength = 0;
    if (const uint64_t colon = PlainLengthColon(ctx, pos, plainLength)) {
        // No leading zero: the digits are the canonical ones.
        const uint64_t start = colon + 1;
        if (plainLength > std::numeric_limits<int32_t>::max() || static_cast<uint64_t>(plainLength) > ctx.len - start)
            return ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
        span = {ctx.buf + start, static_cast<int32_t>(plainLength), static_cast<int64_t>(start - pos) + plainLength,
                true};
        if (span.size > kMaxEncodedSize)
            return ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
        return ctx.CountValue(plainLength);
    }
    const uint64_t colon = ctx.FindFirst(ctx.nextNonDigit, pos, [](char c) { return !IsDigit(c); });
    if (colon == pos || colon >= ctx.len || ctx.buf[colon] != ':')
        return ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
    // Leading zeros are allowed; more than ten significant digits never fit.
    const uint64_t significant = std::min(colon, ctx.FindFirst(ctx.nextNonZero, pos, [](char c) { return c != '0'; }));
    if (colon - significant > 10)
        return ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
    int64_t length = 0;
    for (uint64_t i = significant; i < colon; ++i)
        length = length * 10 + (ctx.buf[i] - '0');
    const uint64_t start = colon + 1;
    if (length > std::numeric_limits<int32_t>::max() || static_cast<uint64_t>(length) > ctx.len - start)
        return ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
    const int64_t size = StringEncodedSize(length);
    span = {ctx.buf + start, static_cast<int32_t>(length), size, static_cast<int64_t>(start - pos) == size - length};
    if (span.size > kMaxEncodedSize)
        return ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
    // Counted before any byte is copied, so a string read over and over stops at the budget.
    return ctx.CountValue(length);
}

Decoded DecodeStringAt(DecodeContext& ctx, uint64_t pos)
{
    StringSpan span;
    if (!ReadString(ctx, pos, span))
        return {};
    std::unique_ptr<CAtom> atom(ctx.borrowStrings ? CAtomString::Borrowing(span.bytes, span.length)
                                                  : new CAtomString(span.bytes, span.length));
    return {std::move(atom), span.size, span.canonical};
}

// Entered by every list and dictionary; refuses the level past kMaxNestingDepth.
class NestingLevel {
public:
    explicit NestingLevel(DecodeContext& ctx) : ctx_(ctx) { ++ctx_.depth; }
    ~NestingLevel() { --ctx_.depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool Allowed() const { return ctx_.depth <= kMaxNestingDepth || ctx_.Fail(DecodeError::TooDeep); }

private:
    DecodeContext& ctx_;
};

// The items a list pushed onto the item stack; those still there when the list is left (it
// failed) are destroyed.
class PushedItems {
public:
    explicit PushedItems(std::vector<CAtom*>& stack) : stack_(stack), mark_(stack.size()) {}
    ~PushedItems()
    {
        for (size_t i = mark_; i < stack_.size(); ++i)
            delete stack_[i];
        stack_.resize(mark_);
    }
    PushedItems(const PushedItems&) = delete;
    PushedItems& operator=(const PushedItems&) = delete;

    // Pushes `item`, which the stack owns from then on.
    void Push(std::unique_ptr<CAtom>& item)
    {
        stack_.push_back(item.get());
        (void)item.release();  // only after push_back: a failing push_back leaves it owned by `item`
    }
    // Hands the pushed items to `list`, which owns them from then on.
    void MoveTo(CAtomList& list)
    {
        list.items.assign(stack_.begin() + static_cast<std::ptrdiff_t>(mark_), stack_.end());
        stack_.resize(mark_);
    }

private:
    std::vector<CAtom*>& stack_;
    const size_t mark_;
};

// "l" values... "e". Each next value is looked for the previous value's canonical size further
// on (so non-canonical elements derail the list); a buffer that ends before the "e" ends the
// list without an error.
Decoded DecodeListAt(DecodeContext& ctx, uint64_t pos)
{
    NestingLevel level(ctx);
    if (!level.Allowed() || !ctx.CountValue())
        return {};
    auto list = std::make_unique<CAtomList>();
    PushedItems pushed(ctx.itemStack);
    int64_t size = 2;
    bool canonical = true;
    uint64_t q = pos + 1;
    while (q < ctx.len && ctx.buf[q] != 'e') {
        Decoded item = DecodeAt(ctx, q);
        if (!item.value)
            return {};  // the items pushed so far go with `pushed`
        q += static_cast<uint64_t>(item.size);
        size += item.size;
        canonical = canonical && item.canonical;
        if (size > kMaxEncodedSize) {
            ctx.Fail(DecodeError::OverBudget);
            return {};
        }
        pushed.Push(item.value);
    }
    pushed.MoveTo(*list);
    if (q >= ctx.len)
        ctx.status.truncated = true;
    return {std::move(list), size, canonical && q < ctx.len};
}

// Whether the raw keys of a dictionary come in strictly rising byte order without a zero byte,
// so far: then each is stored as it is and the last one is the greatest, and the dictionary
// can still be canonical.
class KeyOrder {
public:
    // Takes the next raw key; true while the keys still rise.
    bool Next(std::string_view rawKey)
    {
        rising_ = rising_ && (first_ || previous_ < rawKey) && rawKey.find('\0') == std::string_view::npos;
        previous_ = rawKey;
        first_ = false;
        return rising_;
    }
    bool Rising() const { return rising_; }

private:
    std::string_view previous_;
    bool first_ = true;
    bool rising_ = true;
};

// The key at `pos`, which must be a string (anything else fails the dictionary without being
// decoded), and its text as CAtomString::AsText gives it: zero bytes become spaces.
bool ReadKey(DecodeContext& ctx, uint64_t pos, StringSpan& key)
{
    if (!IsDigit(ctx.buf[pos]))
        return ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
    return ReadString(ctx, pos, key);
}

// The top-level dictionary notes where its "info" value lies when that is a canonical
// dictionary, whose bytes then are their own canonical encoding; a later "info" replaces it.
void NoteInfoSpan(DecodeContext& ctx, const ByteString& key, uint64_t valuePos, const Decoded& value)
{
    if (ctx.depth != 1 || key != "info")
        return;
    ctx.infoOffset = static_cast<int64_t>(valuePos);
    const bool canonicalInfo = value.canonical && value.value->IsDicti();
    ctx.canonicalInfo = canonicalInfo ? ctx.buf + valuePos : nullptr;
    ctx.canonicalInfoLength = canonicalInfo ? value.size : 0;
}

// Stores `value` under `key`, replacing the value of a repeated key, and gives the change in
// the dictionary's canonical size. `keysRise`: the key is greater than every one stored, so it
// goes at the end without a search of the map.
int64_t StoreEntry(DecodeContext& ctx, CAtomDicti& dicti, ByteString&& key, uint64_t keyPos, int64_t keySize,
                   Decoded& value, bool keysRise)
{
    auto& entries = dicti.entries;
    const auto at = keysRise ? entries.end() : entries.lower_bound(key);
    if (at != entries.end() && at->first == key) {
        // The dictionary's canonical size leaves the first value out, so its parent will look
        // for the next value inside it: a failure from there on is this key's doing.
        if (ctx.depth > 1 && ctx.duplicateKeyOffset < 0)
            ctx.duplicateKeyOffset = static_cast<int64_t>(keyPos);
        const int64_t growth = value.size - at->second->BencodedSize();
        delete at->second;
        at->second = value.value.release();
        return growth;
    }
    // The entry is made before the value is handed over, so a failed insert loses nothing (in
    // one assignment expression the release would come first).
    const auto entry = entries.emplace_hint(at, std::move(key), nullptr);
    entry->second = value.value.release();
    return keySize + value.size;
}

// "d" (string value)... "e". Keys are read as text (zero bytes become spaces), a later
// duplicate replaces the earlier value, and a key that the buffer ends right after is dropped.
Decoded DecodeDictiAt(DecodeContext& ctx, uint64_t pos)
{
    NestingLevel level(ctx);
    if (!level.Allowed() || !ctx.CountValue())
        return {};
    auto dicti = std::make_unique<CAtomDicti>();
    int64_t size = 2;
    bool canonical = true;
    KeyOrder order;
    uint64_t q = pos + 1;
    while (q < ctx.len && ctx.buf[q] != 'e') {
        const uint64_t keyPos = q;
        StringSpan key;
        if (!ReadKey(ctx, q, key))
            return {};
        q += static_cast<uint64_t>(key.size);
        const std::string_view rawKey(key.bytes, static_cast<size_t>(key.length));
        canonical = order.Next(rawKey) && canonical && key.canonical;
        ByteString keyText(rawKey);
        if (!order.Rising())  // otherwise it holds no zero byte
            ZeroBytesToSpaces(keyText.data(), keyText.size());
        if (q >= ctx.len)
            break;
        const uint64_t valuePos = q;
        Decoded value = DecodeAt(ctx, q);
        if (!value.value)
            return {};
        q += static_cast<uint64_t>(value.size);
        canonical = canonical && value.canonical;
        NoteInfoSpan(ctx, keyText, valuePos, value);
        size += StoreEntry(ctx, *dicti, std::move(keyText), keyPos, key.size, value, order.Rising());
        if (size > kMaxEncodedSize) {
            ctx.Fail(DecodeError::OverBudget);
            return {};
        }
    }
    if (q >= ctx.len)
        ctx.status.truncated = true;
    return {std::move(dicti), size, canonical && q < ctx.len};
}

Decoded DecodeAt(DecodeContext& ctx, uint64_t pos)
{
    if (pos >= ctx.len) {
        ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
        return {};
    }
    const char c = ctx.buf[pos];
    if (c == 'i')
        return DecodeIntegerAt(ctx, pos);
    if (IsDigit(c))
        return DecodeStringAt(ctx, pos);
    if (c == 'l')
        return DecodeListAt(ctx, pos);
    if (c == 'd')
        return DecodeDictiAt(ctx, pos);
    ctx.Fail(DecodeError::NotBencode, static_cast<int64_t>(pos));
    return {};
}

using KindDecoder = Decoded (*)(DecodeContext&, uint64_t);

// Runs one decode; a failed allocation anywhere gives null like any other failure, and the
// values made so far go with the unique_ptrs that hold them.
Decoded DecodeCatching(KindDecoder decode, DecodeContext& ctx, uint64_t pos) noexcept
{
    try {
        Decoded decoded = decode(ctx, pos);
        if (!decoded.value)
            ctx.Fail(DecodeError::NotBencode);
        // Bytes that are no bencode after a repeated key: the repeat derailed the parse.
        if (!decoded.value && ctx.status.error == DecodeError::NotBencode && ctx.duplicateKeyOffset >= 0)
            ctx.status = {DecodeError::DuplicateKey, 0, ctx.duplicateKeyOffset};
        return decoded;
    } catch (const std::bad_alloc&) {
        ctx.status = {DecodeError::OutOfMemory, 0, -1};
        return {};
    }
}

CAtom* DecodeWith(KindDecoder decode, const char* buf, uint32_t len, uint32_t pos)
{
    if (!buf || pos >= len)
        return nullptr;
    DecodeContext ctx(buf, len);
    return DecodeCatching(decode, ctx, pos).value.release();
}

}  // namespace

CAtom* DecodeFile(const char* path, DecodeStatus* status)
{
    DecodeStatus ignored;
    DecodeStatus& result = status ? *status : ignored;
    if (!path) {
        result = {DecodeError::CannotOpen, EINVAL, -1};
        return nullptr;
    }
    FileBytes bytes;
    if (!bytes.ReadFile(path, result))
        return nullptr;
    DecodeContext ctx(bytes.data(), bytes.size());
    CAtom* atom = DecodeCatching(DecodeAt, ctx, 0).value.release();
    const bool recentlyModified = result.recentlyModified;
    result = ctx.status;
    result.recentlyModified = recentlyModified;
    return atom;
}

bool DecodeDocumentFile(const char* path, DecodedDocument& document, FirstBytesCheck check) noexcept
{
    return DecodeDocumentFileAt(AT_FDCWD, path, document, check);
}

namespace {

// Empties `document` for the bytes about to be read into it.
void ClearDocument(DecodedDocument& document) noexcept
{
    document.root.reset();
    AtomArena().Swap(document.arena);  // the old values are gone, so their blocks may go too
    document.canonicalInfo = nullptr;
    document.canonicalInfoLength = 0;
    document.infoOffset = -1;
}

}  // namespace

bool DecodeHeldDocument(DecodedDocument& document) noexcept
{
    DecodeContext ctx(document.bytes.data(), document.bytes.size());
    ctx.borrowStrings = true;
    {
        const ArenaScope scope(document.arena);
        document.root = std::move(DecodeCatching(DecodeAt, ctx, 0).value);
    }
    const bool recentlyModified = document.status.recentlyModified;
    document.status = ctx.status;
    document.status.recentlyModified = recentlyModified;
    if (!document.root)
        return false;
    document.canonicalInfo = ctx.canonicalInfo;
    document.canonicalInfoLength = ctx.canonicalInfoLength;
    document.infoOffset = ctx.infoOffset;
    return true;
}

bool DecodeDocumentFileAt(int dirFd, const char* name, DecodedDocument& document, FirstBytesCheck check) noexcept
{
    ClearDocument(document);
    if (!name) {
        document.status = {DecodeError::CannotOpen, EINVAL, -1};
        return false;
    }
    return document.bytes.ReadFileAt(dirFd, name, document.status, check) && DecodeHeldDocument(document);
}

bool DecodeDocumentStream(int fd, DecodedDocument& document, FirstBytesCheck check) noexcept
{
    ClearDocument(document);
    return document.bytes.ReadStream(fd, document.status, check) && DecodeHeldDocument(document);
}

bool DecodeDocumentSource(ByteSource source, DecodedDocument& document, FirstBytesCheck check) noexcept
{
    ClearDocument(document);
    return document.bytes.ReadSource(source, document.status, check) && DecodeHeldDocument(document);
}

CAtom* Decode(const char* buf, uint32_t len, uint32_t pos)
{
    return DecodeWith(DecodeAt, buf, len, pos);
}
CAtom* DecodeInteger(const char* buf, uint32_t len, uint32_t pos)
{
    return DecodeWith(DecodeIntegerAt, buf, len, pos);
}
CAtom* DecodeString(const char* buf, uint32_t len, uint32_t pos)
{
    return DecodeWith(DecodeStringAt, buf, len, pos);
}
CAtom* DecodeList(const char* buf, uint32_t len, uint32_t pos)
{
    return DecodeWith(DecodeListAt, buf, len, pos);
}
CAtom* DecodeDicti(const char* buf, uint32_t len, uint32_t pos)
{
    return DecodeWith(DecodeDictiAt, buf, len, pos);
}

int FindBytes(const char* range, int32_t rangeLen, const char* pattern, int32_t patternLen, int32_t* offset)
{
    *offset = 0;
    if (rangeLen < 0 || patternLen < 0 || patternLen > rangeLen)
        return 0;
    if (patternLen == 0)
        return 1;
    const char* end = range + rangeLen;
    const char* last = end - patternLen;  // last start at which the whole pattern fits
    for (const char* at = range; at <= last;) {
        at = static_cast<const char*>(std::memchr(at, pattern[0], static_cast<size_t>(last - at) + 1));
        if (!at)
            return 0;
        if (std::memcmp(at, pattern, static_cast<size_t>(patternLen)) == 0) {
            *offset = static_cast<int32_t>(at - range);
            return 1;
        }
        ++at;
    }
    return 0;
}
