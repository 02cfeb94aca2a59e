/*
 * Tests for the bencode value model. They check the text and sizes each value kind reports, and
 * that the kind tests agree with the real class of decoded and deep-copied values. They also cover
 * dictionary key order, replacement on store, raw string bytes, copies that share nothing with
 * their source, clearing, a seeded shuffle, and sizes too large for 32 bits. Small helpers build
 * string values and list dictionary keys, and the shared Encoded helper turns a value into its
 * encoded bytes for comparison.
 */
#include "bencode/atom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "bencode/decoder.h"
#include "bencode/encoder.h"
#include "tests/bencode/round_trip.h"

namespace {

using bencode_test::Encoded;

// Wraps the string's bytes and length in a heap CAtomString; callers release it when a list or
// dictionary takes the pointer.
std::unique_ptr<CAtomString> Str(const std::string& s)
{
    return std::make_unique<CAtomString>(s.data(), static_cast<int32_t>(s.size()));
}

// Collects the keys in the order the dictionary's entries iterate, which is the order the
// key-order test checks.
std::vector<std::string> Keys(const CAtomDicti& d)
{
    std::vector<std::string> keys;
    for (const auto& entry : d.entries)
        keys.push_back(entry.first);
    return keys;
}

// text is what AsText gives, contentSize what ContentSize gives, and bencodedSize the full encoded
// length including type letters, length prefix and terminators.
struct SizeCase {
    const char* name;
    std::shared_ptr<CAtom> atom;
    std::string text;
    int32_t contentSize;
    int32_t bencodedSize;
};

TEST(AtomModel, TextAndSizesPerKind)
{
    auto twoStrings = std::make_shared<CAtomList>();
    twoStrings->Append(Str("spam").release());
    twoStrings->Append(Str("eggs").release());
    auto dicti = std::make_shared<CAtomDicti>();
    dicti->Store("ab", new CAtomLong(1));
    // Worked sizes: -5 encodes as "i-5e", 4 bytes around 2 of content; the ten-byte string is
    // "10:0123456789", 13 bytes; the two-string list is "l4:spam4:eggse", 1+6+6+1 = 14; the
    // dictionary is "d2:abi1ee", 9. The "a,0,b" case shows AsText printing the NUL byte as a
    // space.
    const SizeCase cases[] = {
        {"long -5", std::make_shared<CAtomLong>(-5), "-5", 2, 4},
        {"long 0", std::make_shared<CAtomLong>(0), "0", 1, 3},
        {"long max", std::make_shared<CAtomLong>(std::numeric_limits<int64_t>::max()), "9223372036854775807", 19, 21},
        {"long min", std::make_shared<CAtomLong>(std::numeric_limits<int64_t>::min()), "-9223372036854775808", 20, 22},
        {"int 7", std::make_shared<CAtomInt>(7), "7", 1, 3},
        // Only the low 32 bits make the text of a CAtomInt.
        {"int 2^32 + 7", std::make_shared<CAtomInt>((int64_t{1} << 32) + 7), "7", 1, 3},
        {"int 2^31", std::make_shared<CAtomInt>(int64_t{1} << 31), "-2147483648", 11, 13},
        {"string a,0,b", std::make_shared<CAtomString>("a\0b", 3), "a b", 3, 5},
        {"empty string", std::make_shared<CAtomString>(nullptr, 0), "", 0, 2},
        {"ten-byte string", std::make_shared<CAtomString>("0123456789", 10), "0123456789", 10, 13},
        {"empty list", std::make_shared<CAtomList>(), "", 0, 2},
        {"empty dicti", std::make_shared<CAtomDicti>(), "", 0, 2},
        {"two 4-byte strings", twoStrings, "", 0, 14},
        {"ab -> 1", dicti, "", 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.atom->AsText(), c.text);
        EXPECT_EQ(c.atom->ContentSize(), c.contentSize);
        EXPECT_EQ(c.atom->BencodedSize(), c.bencodedSize);
    }
}

// The kind tests that answer for `atom`, and its class, as the same names: the library casts a
// value to the class its test names, so the two must agree.
std::string KindTestsAnswering(const CAtom& atom)
{
    // Names are joined with spaces, so an atom that answers two tests fails the comparison and
    // shows both names.
    std::string kinds;
    for (const auto& [answers, kind] :
         {std::pair{atom.IsInt(), "int"}, std::pair{atom.IsLong(), "long"}, std::pair{atom.IsString(), "string"},
          std::pair{atom.IsList(), "list"}, std::pair{atom.IsDicti(), "dicti"}}) {
        if (answers)
            kinds += kinds.empty() ? kind : std::string(" ") + kind;
    }
    return kinds;
}

// Any class outside the five gives "other", which matches no expected kind.
std::string ClassOf(const CAtom& atom)
{
    if (dynamic_cast<const CAtomInt*>(&atom))
        return "int";
    if (dynamic_cast<const CAtomLong*>(&atom))
        return "long";
    if (dynamic_cast<const CAtomString*>(&atom))
        return "string";
    if (dynamic_cast<const CAtomList*>(&atom))
        return "list";
    if (dynamic_cast<const CAtomDicti*>(&atom))
        return "dicti";
    return "other";
}

TEST(AtomModel, DecodedAndCopiedValuesAnswerTheTestOfTheirClass)
{
    // The decoder makes every integer a CAtomLong, whatever its size.
    const std::pair<std::string, std::string> decoded[] = {
        {"i1e", "long"},       {"i-9223372036854775808e", "long"},
        {"1:x", "string"},     {"0:", "string"},
        {"le", "list"},        {"li1ee", "list"},
        {"d1:ai1ee", "dicti"}, {"de", "dicti"},
    };
    for (const auto& [bytes, kind] : decoded) {
        SCOPED_TRACE(bytes);
        // Decode hands back an owned pointer, or null on failure, and the ASSERT then stops at
        // that input.
        const std::unique_ptr<CAtom> atom(Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), 0));
        ASSERT_NE(atom, nullptr);
        EXPECT_EQ(KindTestsAnswering(*atom), kind);
        EXPECT_EQ(ClassOf(*atom), kind);
    }

    // A deep copy keeps each item's exact class, a CAtomInt (which the decoder never makes) too.
    CAtomList list;
    list.Append(new CAtomInt(1));
    list.Append(new CAtomLong(1));
    list.Append(Str("x").release());
    list.Append(new CAtomList());
    list.Append(new CAtomDicti());
    const CAtomList copy(list);
    const char* const kinds[] = {"int", "long", "string", "list", "dicti"};
    ASSERT_EQ(copy.items.size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i]);
        // Distinct pointers show the copy made new items instead of sharing the originals.
        EXPECT_NE(copy.items[i], list.items[i]);
        EXPECT_EQ(KindTestsAnswering(*copy.items[i]), kinds[i]);
        EXPECT_EQ(ClassOf(*copy.items[i]), kinds[i]);
    }
}

TEST(AtomModel, DictiKeepsUnsignedByteOrder)
{
    CAtomDicti d;
    // The keys arrive unsorted. "\xC0" must sort last because 0xC0 is greater than 'z' (0x7A) as
    // an unsigned byte, and the empty key comes first.
    for (const char* key : {"b", "a", "ab", "\xC0", "z", ""})
        d.Store(key, new CAtomLong(0));
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"", "a", "ab", "b", "z", "\xC0"}));
    EXPECT_EQ(Encoded(d), "d0:i0e1:ai0e2:abi0e1:bi0e1:zi0e1:\xC0i0ee");
}

TEST(AtomModel, StoreUnderAnExistingKeyReplacesTheValue)
{
    CAtomDicti d;
    d.Store("a", new CAtomLong(1));
    d.Store("b", new CAtomLong(2));
    auto* second = new CAtomLong(3);
    d.Store("a", second);  // the first value is destroyed (the sanitizer build sees a leak)
    EXPECT_EQ(d.entries.size(), 2u);
    EXPECT_EQ(d.Lookup("a"), second);
    EXPECT_EQ(d.Lookup("c"), nullptr);
    // If Store destroyed the old value before keeping an identical pointer, the GetValue read
    // below would touch freed memory.
    d.Store("a", second);  // storing the held value again keeps it
    EXPECT_EQ(d.Lookup("a"), second);
    EXPECT_EQ(second->GetValue(), 3);
}

TEST(AtomModel, StringBytes)
{
    CAtomString s("a\0b", 3);
    char* bytes = nullptr;
    int32_t len = 0;
    ASSERT_TRUE(s.CopyBytes(&bytes, &len));
    EXPECT_EQ(std::string(bytes, len), std::string("a\0b", 3));  // raw, unlike AsText
    delete[] bytes;

    // The source lies inside the buffer being replaced. The result "\0b" reads as " b" because
    // AsText shows the NUL byte as a space.
    s.SetBytes(s.bytes + 1, 2);  // from its own bytes
    EXPECT_EQ(s.AsText(), std::string(" b"));
    // A zero length leaves no buffer at all, whatever the source pointer.
    s.SetBytes("x", 0);
    EXPECT_EQ(s.bytes, nullptr);
    EXPECT_EQ(s.length, 0);
    // bytes is set to a non-null value first, so the test can see CopyBytes write null when it
    // fails on an empty string.
    bytes = reinterpret_cast<char*>(&s);
    EXPECT_FALSE(s.CopyBytes(&bytes, &len));
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(len, 0);
}

TEST(AtomModel, DeepCopySharesNothing)
{
    auto source = std::make_unique<CAtomDicti>();
    auto files = std::make_unique<CAtomList>();
    for (int i = 0; i < 3; ++i) {
        auto file = std::make_unique<CAtomDicti>();
        file->Store("path", Str("f" + std::to_string(i)).release());
        file->Store("length", new CAtomLong(i));
        files->Append(file.release());
    }
    files->Append(new CAtomInt(5));
    source->Store("files", files.release());
    const std::string expected = Encoded(*source);

    CAtomDicti copy(*source);
    CAtomDicti assigned;
    assigned.Store("old", new CAtomLong(1));
    // Assignment replaces the whole contents: the earlier "old" entry must be gone afterwards.
    assigned = *source;
    auto* copiedFiles = dynamic_cast<CAtomList*>(copy.Lookup("files"));
    ASSERT_NE(copiedFiles, nullptr);
    EXPECT_NE(copiedFiles, source->Lookup("files"));
    EXPECT_TRUE(copiedFiles->Items().back()->IsInt());  // the copy keeps the exact kind
    // The source is destroyed before the copies are encoded, so any node they still shared would
    // be freed and the sanitizer build would report it.
    source.reset();
    EXPECT_EQ(Encoded(copy), expected);
    EXPECT_EQ(Encoded(assigned), expected);
    EXPECT_EQ(assigned.Lookup("old"), nullptr);

    CAtomList list(*copiedFiles);
    EXPECT_EQ(Encoded(list), Encoded(*copiedFiles));
    EXPECT_NE(list.Items()[0], copiedFiles->Items()[0]);

    // Self-assignment through a reference must leave the contents intact.
    const CAtomDicti& self = assigned;
    assigned = self;
    EXPECT_EQ(Encoded(assigned), expected);
}

TEST(AtomModel, ClearAndIsEmpty)
{
    CAtomList list;
    list.Append(new CAtomLong(1));
    CAtomDicti d;
    d.Store("k", new CAtomList);
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_FALSE(d.IsEmpty());
    list.Clear();
    d.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(d.IsEmpty());
    // A cleared list encodes as "le" and a cleared dictionary as "de", 2 bytes each.
    EXPECT_EQ(list.BencodedSize(), 2);
    EXPECT_EQ(d.BencodedSize(), 2);
}

TEST(AtomModel, ShuffleKeepsTheItemsInTheOrderOfTheSeededSwaps)
{
    // For i = 1 .. n-1 item i swaps with item rand() % (i + 1): with the generator seeded, the
    // order is known, and a shuffle that leaves ten items as they were fails.
    constexpr unsigned kSeed = 7;
    for (int n : {0, 1, 2, 10}) {
        SCOPED_TRACE(n);
        CAtomList list;
        for (int i = 0; i < n; ++i)
            list.Append(new CAtomLong(i));
        // Reseeding with the same value makes the reference loop below replay the same rand()
        // sequence that Shuffle consumed.
        std::srand(kSeed);
        list.Shuffle();
        std::vector<int64_t> shuffled;
        for (const CAtom* item : list.Items())
            shuffled.push_back(static_cast<const CAtomLong*>(item)->GetValue());

        std::vector<int64_t> expected(static_cast<size_t>(n));
        std::iota(expected.begin(), expected.end(), 0);
        const std::vector<int64_t> unshuffled = expected;
        std::srand(kSeed);
        // For n of 0 or 1 this loop makes no swaps, so the expected order is the original one.
        for (size_t i = 1; i < expected.size(); ++i)
            std::swap(expected[i], expected[static_cast<size_t>(std::rand()) % (i + 1)]);
        EXPECT_EQ(shuffled, expected);
        if (n == 10) {
            EXPECT_NE(shuffled, unshuffled);
        }
        // After sorting, the values must equal 0..n-1, so the shuffle only moved items and neither
        // lost nor duplicated any.
        std::sort(shuffled.begin(), shuffled.end());
        EXPECT_EQ(shuffled, unshuffled);
    }
}

// A size beyond the signed 32-bit count reports -1 instead of wrapping, and the encoders
// refuse it. The lengths are set directly: no such buffer is ever allocated.
TEST(AtomModel, SizesThatDoNotFitThirtyTwoBitsAreInvalid)
{
    CAtomString huge(nullptr, 0);
    // With INT32_MAX bytes, the length digits plus ':' push the encoded size past the signed
    // 32-bit limit.
    huge.length = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(huge.BencodedSize(), -1);
    // out and len start at non-null and nonzero values, so the test can see the failed encode
    // reset them to null and 0.
    char* out = reinterpret_cast<char*>(&huge);
    int32_t len = 7;
    EXPECT_FALSE(EncodeString(huge, &out, &len));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(len, 0);
    // The length goes back to zero, matching its null bytes, before the string is destroyed.
    huge.length = 0;

    CAtomList list;
    CAtomDicti d;
    for (int i = 0; i < 2; ++i) {
        auto big = Str("");
        // One such string encodes to 10 + 1 + 1,500,000,000 = 1,500,000,011 bytes, which still
        // fits. Two of them in one container exceed 2,147,483,647, so both the list and the
        // dictionary report -1.
        big->length = 1'500'000'000;
        EXPECT_GT(big->BencodedSize(), 0);
        auto other = Str("");
        other->length = 1'500'000'000;
        list.Append(big.release());
        d.Store(std::to_string(i), other.release());
    }
    EXPECT_EQ(list.BencodedSize(), -1);
    EXPECT_EQ(d.BencodedSize(), -1);
    EXPECT_FALSE(EncodeList(list, &out, &len));
    EXPECT_FALSE(EncodeDicti(d, &out, &len));
    // Every faked length goes back to zero before the containers destroy their strings.
    for (CAtom* item : list.Items())
        static_cast<CAtomString*>(item)->length = 0;
    for (auto& entry : d.entries)
        static_cast<CAtomString*>(entry.second)->length = 0;
}

}  // namespace
