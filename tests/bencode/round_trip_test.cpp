// The round-trip property over the fuzz seed corpus and over generated documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/bencode/round_trip.h"

namespace {

using bencode_test::Encoded;
using bencode_test::RoundTripFault;
using bencode_test::TreesEqual;

// Wraps RoundTripFault for a std::string, narrowing the size to uint32_t; every test here expects
// the empty string back.
std::string Fault(const std::string& bytes)
{
    return RoundTripFault(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string RandomBytes(std::mt19937& rng, size_t maxLen, bool allowZero)
{
    // The length is drawn uniformly from 0 to maxLen inclusive, so empty strings occur too; the
    // 'a' fill is only a placeholder, since the loop below overwrites every byte.
    std::string s(std::uniform_int_distribution<size_t>(0, maxLen)(rng), 'a');
    for (char& c : s)
        c = static_cast<char>(std::uniform_int_distribution<int>(allowZero ? 0 : 1, 255)(rng));
    return s;
}

// A random tree of every kind the decoder makes; keys without zero bytes, so that the decoded
// encoding equals the tree itself.
std::unique_ptr<CAtom> RandomTree(std::mt19937& rng, int depth)
{
    // Below the last level the draw is 0..1 (integer or string), so the recursion from depth 4
    // stops at depth 0 with leaves only. Above it, lists (2) and dictionaries (3) can also be
    // drawn.
    const int kind = std::uniform_int_distribution<int>(0, depth > 0 ? 3 : 1)(rng);
    if (kind == 0) {
        // The extremes of int64_t test the longest integer encodings. The last value is the
        // difference of two 32-bit mt19937 draws, so it lies within about plus or minus 2^32.
        const int64_t values[] = {0,
                                  -1,
                                  7,
                                  std::numeric_limits<int64_t>::min(),
                                  std::numeric_limits<int64_t>::max(),
                                  static_cast<int64_t>(rng()) - static_cast<int64_t>(rng())};
        return std::make_unique<CAtomLong>(values[rng() % std::size(values)]);
    }
    if (kind == 1) {
        const std::string s = RandomBytes(rng, 40, true);
        return std::make_unique<CAtomString>(s.data(), static_cast<int32_t>(s.size()));
    }
    // Zero is allowed, so empty lists and dictionaries are generated as well.
    const int count = std::uniform_int_distribution<int>(0, 6)(rng);
    if (kind == 2) {
        auto list = std::make_unique<CAtomList>();
        for (int i = 0; i < count; ++i)
            list->Append(RandomTree(rng, depth - 1).release());
        return list;
    }
    auto dicti = std::make_unique<CAtomDicti>();
    for (int i = 0; i < count; ++i)
        dicti->Store(RandomBytes(rng, 8, false), RandomTree(rng, depth - 1).release());
    return dicti;
}

// Small damage that keeps many inputs decodable but no longer canonical.
std::string Mutate(std::mt19937& rng, std::string bytes)
{
    // Only the first character of each entry is inserted, so "\0" inserts a zero byte. The others
    // are bencode's structural characters and the signs and space a lenient parser might accept.
    static const char* const kInserts[] = {"0", "e", "i", "l", "d", ":", "+", "-", " ", "\0"};
    const int edits = std::uniform_int_distribution<int>(1, 3)(rng);
    // The emptiness check matters because a truncation at position 0 empties the string, and rng()
    // % bytes.size() would then divide by zero.
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        const size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0:
            bytes.insert(at, 1, *kInserts[rng() % std::size(kInserts)]);
            break;
        case 1:
            bytes.erase(at, 1);
            break;
        case 2:
            bytes[at] = static_cast<char>(rng());
            break;
        default:
            // Truncates at the chosen position; with at equal to 0 the string becomes empty.
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

TEST(RoundTrip, SeedCorpus)
{
    // Only non-hostile seeds are counted, so the bounds below concern ordinary documents.
    int files = 0;
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BTMAGNET_DECODE_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(Fault(bytes), "");
        // The decoded tree is owned and freed at once; only whether Decode returned null matters
        // here.
        const bool decodes =
            std::unique_ptr<CAtom>(Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), 0)) != nullptr;
        // The hostile seeds are those the work budget refuses.
        if (entry.path().filename().string().rfind("hostile_", 0) == 0) {
            EXPECT_FALSE(decodes);
            continue;
        }
        ++files;
        decoded += decodes;
    }
    // At least twelve ordinary seeds must exist, and at most two of them may fail to decode.
    EXPECT_GE(files, 12);
    EXPECT_GE(decoded, files - 2);
}

TEST(RoundTrip, GeneratedDocuments)
{
    // A fixed seed makes every tree and mutant the same on each run, so a failure reproduces.
    std::mt19937 rng(20261211);
    int mutantsDecoded = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto tree = RandomTree(rng, 4);
        const std::string bytes = Encoded(*tree);
        SCOPED_TRACE(testing::PrintToString(bytes));
        // The size the tree predicts must equal the encoder's actual output length.
        ASSERT_EQ(static_cast<int32_t>(bytes.size()), tree->BencodedSize());
        const std::unique_ptr<CAtom> decoded(Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), 0));
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(TreesEqual(*tree, *decoded));
        EXPECT_EQ(Fault(bytes), "");
        // Five mutants per document give 10000 in all. The check below requires more than a tenth
        // of them to decode.
        for (int m = 0; m < 5; ++m) {
            const std::string mutant = Mutate(rng, bytes);
            SCOPED_TRACE(testing::PrintToString(mutant));
            EXPECT_EQ(Fault(mutant), "");
            // The comparison yields a bool, which adds 0 or 1.
            mutantsDecoded +=
                std::unique_ptr<CAtom>(Decode(mutant.data(), static_cast<uint32_t>(mutant.size()), 0)) != nullptr;
        }
    }
    EXPECT_GT(mutantsDecoded, 1000);  // the mutants do exercise the non-canonical paths
}

}  // namespace
