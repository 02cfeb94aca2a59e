#pragma once
// The bencode value tree: CAtom and its five kinds.
//
// Every value is an object of its own, owned by exactly one client or container and
// destroyed through CAtom's virtual destructor (the values of a decoded document share an
// arena, bencode/atom_arena.h). Containers own their subtree; copying a container copies the
// whole subtree. Operations that allocate report a failed allocation with
// std::bad_alloc and leave nothing behind (a value handed to Append or Store is destroyed).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bencode/atom_arena.h"

// Any bytes, zero bytes included; no character encoding is implied.
using ByteString = std::string;

// Replaces every zero byte of the `length` bytes at `text` with a space, as the texts of string
// values and keys are read (a zero byte would end a C string early).
void ZeroBytesToSpaces(char* text, size_t length) noexcept;

// Bytes of a string value (or a dictionary key) of `length` bytes encoded as "<length>:<bytes>".
int64_t StringEncodedSize(int64_t length);

class CAtom {
public:
    // Every value comes from the arena of this thread's current ArenaScope when there is one
    // (bencode/atom_arena.h), otherwise from the general heap; delete works for both.
    static void* operator new(size_t size);
    static void operator delete(void* value) noexcept;

    virtual ~CAtom() = default;
    virtual bool IsInt() const { return false; }
    virtual bool IsLong() const { return false; }
    virtual bool IsList() const { return false; }
    virtual bool IsDicti() const { return false; }
    virtual bool IsString() const { return false; }
    // Exact number of bytes the encoder writes for this value; -1 when that number does not
    // fit the signed 32-bit count (the encoders refuse such a value).
    virtual int32_t BencodedSize() const = 0;
    virtual int32_t ContentSize() const = 0;
    virtual ByteString AsText() const = 0;
};

// An integer whose text (and so its BencodedSize) uses only the low 32 bits, while the encoder
// writes all 64. The decoder never makes one; it exists for copies of values built by clients.
class CAtomInt final : public CAtom {
public:
    explicit CAtomInt(int64_t v = 0) : value(v) {}
    CAtomInt(const CAtomInt& other) = default;
    bool IsInt() const override { return true; }
    int32_t BencodedSize() const override;
    int32_t ContentSize() const override;
    ByteString AsText() const override;
    int64_t GetValue() const { return value; }
    void SetValue(int64_t v) { value = v; }

    int64_t value;
};

// Every integer the decoder reads.
class CAtomLong final : public CAtom {
public:
    explicit CAtomLong(int64_t v = 0) : value(v) {}
    CAtomLong(const CAtomLong& other) = default;
    bool IsLong() const override { return true; }
    int32_t BencodedSize() const override;
    int32_t ContentSize() const override;
    ByteString AsText() const override;
    int64_t GetValue() const { return value; }
    void SetValue(int64_t v) { value = v; }

    int64_t value;
};

class CAtomString final : public CAtom {
public:
    // Copies `len` bytes; with len 0 no buffer is made.
    CAtomString(const char* data, int32_t len);
    // A string that points at `len` bytes it does not own (the decoder's strings point into the
    // bytes of their document); they must outlive it. Copies of it own their bytes.
    [[nodiscard]] static CAtomString* Borrowing(const char* data, int32_t len);
    CAtomString(const CAtomString& other);
    CAtomString& operator=(const CAtomString&) = delete;
    ~CAtomString() override;
    bool IsString() const override { return true; }
    int32_t BencodedSize() const override;
    int32_t ContentSize() const override;
    // The bytes with every zero byte replaced by a space; same length.
    ByteString AsText() const override;
    // Hands the caller a new[]-allocated copy of the bytes (release with delete[]).
    // False, with *out null and *outLen 0, for the empty string and when no buffer could be had.
    [[nodiscard]] bool CopyBytes(char** out, int32_t* outLen) const;
    // The string owns its new bytes from then on.
    void SetBytes(const char* data, int32_t len);

    char* bytes = nullptr;  // owned unless borrowed; null when length is 0
    int32_t length = 0;

private:
    CAtomString() = default;
    bool ownsBytes_ = true;
};

class CAtomList final : public CAtom {
public:
    CAtomList() = default;
    CAtomList(const CAtomList& other);  // deep copy
    CAtomList& operator=(const CAtomList&) = delete;
    ~CAtomList() override;
    bool IsList() const override { return true; }
    int32_t BencodedSize() const override;
    int32_t ContentSize() const override { return 0; }
    ByteString AsText() const override { return {}; }
    // The items' storage lives where the values do (bencode/atom_arena.h).
    using Sequence = std::vector<CAtom*, TreeAllocator<CAtom*>>;
    const Sequence& Items() const { return items; }
    // Same pointers, owning nothing; must not outlive the list.
    std::vector<CAtom*> CopyItems() const { return {items.begin(), items.end()}; }
    // Takes ownership of `item` (never null).
    void Append(CAtom* item);
    virtual bool IsEmpty() const { return items.empty(); }
    virtual void Clear();
    // Reorders the items with the standard (unseeded) pseudo-random sequence.
    virtual void Shuffle();

    Sequence items;
};

// Raw byte order, as std::string compares: bytes as unsigned values, shorter prefix first. The
// first bytes settle most comparisons of the short keys of a metainfo file without a call to
// memcmp. Transparent, so a key is looked up without being copied into a string.
struct KeyByteOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        if (!a.empty() && !b.empty() && a[0] != b[0])
            return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
        return a < b;
    }
};

class CAtomDicti final : public CAtom {
public:
    // Keys in raw byte order (KeyByteOrder). Its nodes live where the values do
    // (bencode/atom_arena.h).
    using Entries = std::map<ByteString, CAtom*, KeyByteOrder, TreeAllocator<std::pair<const ByteString, CAtom*>>>;

    CAtomDicti() = default;
    CAtomDicti(const CAtomDicti& other);             // deep copy
    CAtomDicti& operator=(const CAtomDicti& other);  // deep copy; self-assignment does nothing
    ~CAtomDicti() override;
    bool IsDicti() const override { return true; }
    int32_t BencodedSize() const override;
    int32_t ContentSize() const override { return 0; }
    ByteString AsText() const override { return {}; }
    // The value stored under exactly `key`, or null. The dictionary keeps ownership.
    CAtom* Lookup(std::string_view key) const;
    // Takes ownership of `value` (never null); a value already under `key` is destroyed.
    void Store(const ByteString& key, CAtom* value);
    // Same keys and value pointers, owning no value; must not outlive the dictionary.
    Entries CopyEntries() const { return entries; }
    virtual bool IsEmpty() const { return entries.empty(); }
    virtual void Clear();

    Entries entries;
};
