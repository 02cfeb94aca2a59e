#include "bencode/atom.h"

#include "bencode/atom_arena.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <tuple>
#include <typeinfo>
#include <utility>

namespace {

ByteString DecimalText(int64_t v)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return ByteString(digits, end);
}

// The length of DecimalText(v), counted without making it.
int32_t DecimalLength(int64_t v)
{
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    int32_t length = v < 0 ? 2 : 1;
    for (; magnitude >= 10; magnitude /= 10)
        ++length;
    return length;
}

// What a CAtomInt's text shows: its low 32 bits read as a signed number.
int64_t TextValue(const CAtomInt& atom)
{
    return static_cast<int32_t>(static_cast<uint32_t>(atom.GetValue()));
}

// Sizes are signed 32-bit counts; an encoding that would not fit one reports -1, which every
// encoder refuses, instead of wrapping around.
int32_t SizeOrInvalid(int64_t size)
{
    return size > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(size);
}

// A deep copy of `atom` by its exact kind; null for a class outside the five kinds.
CAtom* CloneAtom(const CAtom& atom)
{
    if (typeid(atom) == typeid(CAtomInt))
        return new CAtomInt(static_cast<const CAtomInt&>(atom));
    if (typeid(atom) == typeid(CAtomLong))
        return new CAtomLong(static_cast<const CAtomLong&>(atom));
    if (typeid(atom) == typeid(CAtomString))
        return new CAtomString(static_cast<const CAtomString&>(atom));
    if (typeid(atom) == typeid(CAtomList))
        return new CAtomList(static_cast<const CAtomList&>(atom));
    if (typeid(atom) == typeid(CAtomDicti))
        return new CAtomDicti(static_cast<const CAtomDicti&>(atom));
    return nullptr;
}

}  // namespace

static_assert(alignof(CAtomInt) <= kTreeAlignment && alignof(CAtomLong) <= kTreeAlignment &&
              alignof(CAtomString) <= kTreeAlignment && alignof(CAtomList) <= kTreeAlignment &&
              alignof(CAtomDicti) <= kTreeAlignment);

void* CAtom::operator new(size_t size)
{
    return AllocateTreeMemory(size);
}
void CAtom::operator delete(void* value) noexcept
{
    ReleaseTreeMemory(value);
}

int64_t StringEncodedSize(int64_t length)
{
    return DecimalLength(length) + length + 1;
}

// The two integer kinds differ only in the value their text shows: "i", that text, "e".
ByteString CAtomInt::AsText() const
{
    return DecimalText(TextValue(*this));
}
int32_t CAtomInt::ContentSize() const
{
    return DecimalLength(TextValue(*this));
}
int32_t CAtomInt::BencodedSize() const
{
    return ContentSize() + 2;
}

ByteString CAtomLong::AsText() const
{
    return DecimalText(value);
}
int32_t CAtomLong::ContentSize() const
{
    return DecimalLength(value);
}
int32_t CAtomLong::BencodedSize() const
{
    return ContentSize() + 2;
}

CAtomString::CAtomString(const char* data, int32_t len)
{
    SetBytes(data, len);
}

CAtomString* CAtomString::Borrowing(const char* data, int32_t len)
{
    auto* atom = new CAtomString();
    atom->ownsBytes_ = false;
    if (len > 0) {
        atom->bytes = const_cast<char*>(data);
        atom->length = len;
    }
    return atom;
}

CAtomString::CAtomString(const CAtomString& other) : CAtom(other)
{
    SetBytes(other.bytes, other.length);
}

CAtomString::~CAtomString()
{
    if (ownsBytes_)
        delete[] bytes;
}

int32_t CAtomString::BencodedSize() const
{
    return SizeOrInvalid(StringEncodedSize(length));
}

int32_t CAtomString::ContentSize() const
{
    return length;
}

void ZeroBytesToSpaces(char* text, size_t length) noexcept
{
    // Zero bytes are rare in texts: memchr finds them much faster than a test of every byte.
    const char* const end = text + length;
    while (text != end) {
        auto* zero = static_cast<char*>(std::memchr(text, '\0', static_cast<size_t>(end - text)));
        if (!zero)
            return;
        *zero = ' ';
        text = zero + 1;
    }
}

ByteString CAtomString::AsText() const
{
    ByteString text(bytes ? bytes : "", static_cast<size_t>(length));
    ZeroBytesToSpaces(text.data(), text.size());
    return text;
}

bool CAtomString::CopyBytes(char** out, int32_t* outLen) const
{
    *outLen = length;
    if (length < 1) {
        *out = nullptr;
        return false;
    }
    *out = new (std::nothrow) char[static_cast<size_t>(length)];
    if (!*out) {
        *outLen = 0;
        return false;
    }
    std::memcpy(*out, bytes, static_cast<size_t>(length));
    return true;
}

void CAtomString::SetBytes(const char* data, int32_t len)
{
    char* fresh = nullptr;
    if (len > 0) {
        fresh = new char[static_cast<size_t>(len)];
        std::memcpy(fresh, data, static_cast<size_t>(len));
    }
    // Released only after copying, so a string may be set from its own bytes.
    if (ownsBytes_)
        delete[] bytes;
    ownsBytes_ = true;
    bytes = fresh;
    length = len > 0 ? len : 0;
}

CAtomList::CAtomList(const CAtomList& other) : CAtom(other)
{
    // A constructor that throws runs no destructor: what was copied so far goes here.
    try {
        items.reserve(other.items.size());
        for (const CAtom* item : other.items)
            Append(CloneAtom(*item));
    } catch (...) {
        Clear();
        throw;
    }
}

CAtomList::~CAtomList()
{
    Clear();
}

int32_t CAtomList::BencodedSize() const
{
    int64_t size = 2;
    for (const CAtom* item : items) {
        const int32_t itemSize = item->BencodedSize();
        if (itemSize < 1)
            return -1;
        size += itemSize;
        if (size > std::numeric_limits<int32_t>::max())
            return -1;
    }
    return static_cast<int32_t>(size);
}

void CAtomList::Append(CAtom* item)
{
    if (!item)
        return;
    try {
        items.push_back(item);
    } catch (...) {
        delete item;
        throw;
    }
}

void CAtomList::Clear()
{
    for (CAtom* item : items)
        delete item;
    items.clear();
}

// For i = 1 .. n-1: swap items i and rand() % (i + 1). The generator is not seeded here.
void CAtomList::Shuffle()
{
    for (size_t i = 1; i < items.size(); ++i) {
        const size_t j = static_cast<size_t>(std::rand()) % (i + 1);
        std::swap(items[i], items[j]);
    }
}

CAtomDicti::CAtomDicti(const CAtomDicti& other) : CAtom(other)
{
    try {
        *this = other;
    } catch (...) {
        Clear();
        throw;
    }
}

CAtomDicti& CAtomDicti::operator=(const CAtomDicti& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (const auto& [key, value] : other.entries) {
        if (CAtom* copy = CloneAtom(*value))
            Store(key, copy);
    }
    return *this;
}

CAtomDicti::~CAtomDicti()
{
    Clear();
}

int32_t CAtomDicti::BencodedSize() const
{
    int64_t size = 2;
    for (const auto& [key, value] : entries) {
        const int32_t valueSize = value->BencodedSize();
        if (valueSize < 1)
            return -1;
        size += StringEncodedSize(static_cast<int64_t>(key.size())) + valueSize;
        if (size > std::numeric_limits<int32_t>::max())
            return -1;
    }
    return static_cast<int32_t>(size);
}

CAtom* CAtomDicti::Lookup(std::string_view key) const
{
    // Most dictionaries of a metainfo file hold a few keys (a file entry two): walking them and
    // comparing bytes only where the lengths agree beats the tree's full comparisons.
    constexpr size_t kFewEntries = 8;
    if (entries.size() <= kFewEntries) {
        for (const auto& [entryKey, value] : entries) {
            // Sizes first, then the first bytes, the rest only when they agree.
            if (entryKey.size() == key.size() &&
                (key.empty() || (entryKey[0] == key[0] && std::memcmp(entryKey.data(), key.data(), key.size()) == 0)))
                return value;
        }
        return nullptr;
    }
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : it->second;
}

void CAtomDicti::Store(const ByteString& key, CAtom* value)
{
    if (!value)
        return;
    Entries::iterator it;
    bool inserted = false;
    try {
        std::tie(it, inserted) = entries.try_emplace(key, value);
    } catch (...) {
        delete value;
        throw;
    }
    if (!inserted && it->second != value) {
        delete it->second;
        it->second = value;
    }
}

void CAtomDicti::Clear()
{
    for (auto& entry : entries)
        delete entry.second;
    entries.clear();
}
