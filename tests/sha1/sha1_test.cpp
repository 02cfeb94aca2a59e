#include "sha1/sha1.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Expected digests come from coreutils, e.g. `printf abc | sha1sum`, and
// `head -c 1000000 /dev/zero | tr '\0' a | sha1sum` for the million "a".

enum class Compression { Scalar, Accelerated };

std::string CompressionName(const testing::TestParamInfo<Compression>& info)
{
    return info.param == Compression::Scalar ? "Scalar" : "Accelerated";
}

// Runs each test once per compression; the accelerated run is skipped on CPUs without it.
class Sha1Test : public testing::TestWithParam<Compression> {
protected:
    void SetUp() override
    {
        if (GetParam() == Compression::Accelerated && !Sha1HardwareCompressionAvailable())
            GTEST_SKIP() << "this CPU has no SHA instructions";
        UseScalarSha1Compression(GetParam() == Compression::Scalar);
    }
    void TearDown() override { UseScalarSha1Compression(false); }
};

INSTANTIATE_TEST_SUITE_P(BothCompressions, Sha1Test, testing::Values(Compression::Scalar, Compression::Accelerated),
                         CompressionName);

const uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

std::string Hex(const CSHA1& sha)
{
    char text[41] = {};
    sha.FormatDigest(text, DigestHex);
    return text;
}

// The digest of `message` fed in pieces of the sizes in `pieces`, repeated until it is used up.
std::string DigestInPieces(const std::string& message, const std::vector<size_t>& pieces)
{
    CSHA1 sha;
    size_t at = 0;
    for (size_t i = 0; at < message.size(); ++i) {
        const size_t n = std::min(pieces[i % pieces.size()], message.size() - at);
        sha.AddData(Bytes(message) + at, static_cast<uint32_t>(n));
        at += n;
    }
    sha.Finish();
    return Hex(sha);
}

std::string DigestOf(const std::string& message)
{
    return DigestInPieces(message, {message.size() + 1});
}

std::string RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

const std::string kTwoBlockMessage = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

struct Vector {
    const char* name;
    std::string message;
    const char* hex;
};

TEST_P(Sha1Test, PublishedVectors)
{
    const Vector vectors[] = {
        {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"56 bytes, two blocks", kTwoBlockMessage, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"55 bytes, one block", std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        CSHA1 sha;
        sha.AddData(Bytes(v.message), static_cast<uint32_t>(v.message.size()));
        sha.Finish();
        EXPECT_EQ(Hex(sha), v.hex);

        uint8_t raw[20];
        sha.CopyDigest(raw);
        char fromRaw[41] = {};
        for (int i = 0; i < 20; ++i)
            std::snprintf(fromRaw + 2 * i, 3, "%02x", raw[i]);
        EXPECT_STREQ(fromRaw, v.hex);
    }
}

// The padding at every block position, 0 to 129 bytes, in one figure: the digest of the hex
// digests of "", "a", "aa", ... From Python: outer = hashlib.sha1(); for n in range(130):
// outer.update(hashlib.sha1(b'a' * n).hexdigest().encode())
TEST_P(Sha1Test, PaddingAtEveryLength)
{
    std::string hexDigests;
    for (size_t n = 0; n < 130; ++n)
        hexDigests += DigestOf(std::string(n, 'a'));
    EXPECT_EQ(DigestOf(hexDigests), "020e571fd23e2a086018fa9bfa2fb3269f35017a");
}

TEST_P(Sha1Test, AnySplitGivesTheSameDigest)
{
    // 1000 bytes: whole blocks straight from the caller and tails through the block, with the
    // piece boundaries landing on every block position.
    const std::string message = RandomBytes(1000, 1);
    const std::string whole = DigestOf(message);
    for (size_t piece : {1, 55, 56, 63, 64, 65, 127, 128, 129}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(DigestInPieces(message, {piece}), whole);
    }
    std::mt19937 random(2);
    for (int round = 0; round < 50; ++round) {
        std::vector<size_t> pieces(8);
        for (size_t& p : pieces)
            p = random() % 200;  // zero-length pieces included
        pieces.push_back(1);     // never all zero
        SCOPED_TRACE(round);
        EXPECT_EQ(DigestInPieces(message, pieces), whole);
    }
    EXPECT_EQ(DigestInPieces(std::string(1000000, 'a'), {1}), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST_P(Sha1Test, ReuseAfterReset)
{
    CSHA1 sha;
    sha.AddData(nullptr, 0);  // an empty piece, as from an empty container, changes nothing
    sha.AddData(Bytes("abc"), 3);
    sha.Finish();
    EXPECT_EQ(Hex(sha), "a9993e364706816aba3e25717850c26c9cd0d89d");
    sha.Finish();  // a meaningless second Finish: Reset recovers from it too
    sha.Reset();
    sha.AddData(Bytes(kTwoBlockMessage), static_cast<uint32_t>(kTwoBlockMessage.size()));
    sha.Finish();
    EXPECT_EQ(Hex(sha), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST_P(Sha1Test, FinishWipesTheMessage)
{
    CSHA1 sha;
    const std::string message = RandomBytes(100, 3);  // leaves 36 bytes in the block
    sha.AddData(Bytes(message), 100);
    sha.Finish();
    EXPECT_EQ(sha.count[0], 0u);
    EXPECT_EQ(sha.count[1], 0u);
    EXPECT_EQ(std::vector<uint8_t>(sha.block, sha.block + 64), std::vector<uint8_t>(64, 0));
    // The compression of a zero block into zero chaining values, from a separate Python
    // rendering of the 80 steps.
    const uint32_t zeroCompression[5] = {0x9e1547ed, 0x57ec91c2, 0x30fa8bc8, 0xc7785a54, 0xa7efa5e3};
    EXPECT_EQ(std::memcmp(sha.state, zeroCompression, sizeof zeroCompression), 0);
    EXPECT_EQ(Hex(sha), DigestOf(message));  // the digest itself stays
}

// Digest of "12": 7b52009b64fd0a2a49e6d8a939753077792b0554, with the bytes 0x00 and 0x0a.
TEST_P(Sha1Test, TextForms)
{
    CSHA1 sha;
    sha.AddData(Bytes("12"), 2);
    sha.Finish();

    struct Case {
        const char* name;
        const char* before;
        uint8_t kind;
        const char* after;
    };
    const Case cases[] = {
        {"hex", "", DigestHex, "7b52009b64fd0a2a49e6d8a939753077792b0554"},
        {"hex appends", "hash=", DigestHex, "hash=7b52009b64fd0a2a49e6d8a939753077792b0554"},
        {"decimal", "", DigestDecimal, "123 82 0 155 100 253 10 42 73 230 216 169 57 117 48 119 121 43 5 84"},
        {"decimal appends", "> ", DigestDecimal,
         "> 123 82 0 155 100 253 10 42 73 230 216 169 57 117 48 119 121 43 5 84"},
        {"unknown kind replaces", "some earlier text", 2, "Error: Unknown report type!"},
        {"unknown kind 255", "", 255, "Error: Unknown report type!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[128] = {};
        std::strcpy(text, c.before);
        sha.FormatDigest(text, c.kind);
        EXPECT_STREQ(text, c.after);
    }

    // The stated room is enough: 41 bytes for hex, 80 for decimal (the largest digits).
    std::vector<char> hex(41, '\0');
    sha.FormatDigest(hex.data(), DigestHex);
    EXPECT_EQ(std::strlen(hex.data()), 40u);
    std::memset(sha.digest, 255, sizeof sha.digest);
    std::vector<char> decimal(80, '\0');
    sha.FormatDigest(decimal.data(), DigestDecimal);
    EXPECT_EQ(std::strlen(decimal.data()), 79u);
}

// A working area shared by all digests shows here as wrong digests in the unoptimised
// sanitizer build, reliably; an optimised build may keep the schedule in registers and hide it.
TEST_P(Sha1Test, TwoThreadsAtOnce)
{
    const std::string messages[2] = {RandomBytes(16384 + 17, 4), RandomBytes(16384 + 41, 5)};
    const std::string expected[2] = {DigestOf(messages[0]), DigestOf(messages[1])};
    int wrong[2] = {0, 0};
    auto digestRepeatedly = [&](int which) {
        for (int round = 0; round < 300; ++round)
            if (DigestInPieces(messages[which], {1000}) != expected[which])
                ++wrong[which];
    };
    std::thread first(digestRepeatedly, 0);
    std::thread second(digestRepeatedly, 1);
    first.join();
    second.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

// One 64 MiB file of zeros mapped 64 times back to back: 4 GiB of readable zeros that cost
// 64 MiB of memory, the page tables filled at mapping time instead of by a million faults.
class RepeatedZeros {
public:
    static constexpr size_t kPiece = size_t{64} << 20;
    static constexpr size_t kSize = kPiece * 64;

    RepeatedZeros()
    {
        const int fd = memfd_create("zeros", 0);
        if (fd < 0 || ftruncate(fd, kPiece) != 0)
            return;
        void* region = mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (region != MAP_FAILED) {
            bool mapped = true;
            for (size_t at = 0; at < kSize && mapped; at += kPiece)
                mapped = mmap(static_cast<char*>(region) + at, kPiece, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE,
                              fd, 0) != MAP_FAILED;
            if (mapped)
                data_ = static_cast<const uint8_t*>(region);
            else
                munmap(region, kSize);
        }
        close(fd);
    }
    ~RepeatedZeros()
    {
        if (data_)
            munmap(const_cast<uint8_t*>(data_), kSize);
    }
    const uint8_t* data() const { return data_; }

private:
    const uint8_t* data_ = nullptr;
};

// A count near 2^32 starting mid-block: position + count does not fit in 32 bits, and the bit
// count carries into its high word. Runs once, with the compression this CPU gets.
// Expected: head -c 4294967296 /dev/zero | sha1sum
#if defined(__SANITIZE_ADDRESS__)
#define SHA1_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHA1_TEST_UNDER_ASAN 1
#endif
#endif

TEST(Sha1LargeCount, CountNearFourGiB)
{
#if defined(SHA1_TEST_UNDER_ASAN)
    // Instrumented, the 4 GiB take a minute, and the sanitizer knows nothing of the mapping's
    // bounds anyway: a read past it faults in the ordinary build just the same.
    GTEST_SKIP() << "left to the build without sanitizers";
#endif
    const RepeatedZeros zeros;
    if (!zeros.data())
        GTEST_SKIP() << "cannot map 4 GiB";
    CSHA1 sha;
    const uint8_t zero = 0;
    sha.AddData(&zero, 1);
    sha.AddData(zeros.data(), 0xFFFFFFFFu);
    sha.Finish();
    EXPECT_EQ(Hex(sha), "1bf99ee9f374e58e201e4dda4f474e570eb77229");
}

// The two compressions agree on every length around the block and padding boundaries, fed
// whole and split, and on a few large messages.
TEST(Sha1Compressions, AgreeOnRandomData)
{
    if (!Sha1HardwareCompressionAvailable())
        GTEST_SKIP() << "this CPU has no SHA instructions";
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (size_t n : {4095, 4096, 65537, (1 << 20) + 13})
        lengths.push_back(n);
    std::mt19937 random(6);
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        const std::string message = RandomBytes(n, static_cast<uint32_t>(n));
        const std::vector<size_t> pieces = {random() % 130 + 1, random() % 130 + 1};
        std::string digests[2][2];
        for (int scalar = 0; scalar < 2; ++scalar) {
            UseScalarSha1Compression(scalar == 1);
            digests[scalar][0] = DigestOf(message);
            digests[scalar][1] = DigestInPieces(message, pieces);
        }
        UseScalarSha1Compression(false);
        EXPECT_EQ(digests[0][0], digests[1][0]);
        EXPECT_EQ(digests[0][1], digests[1][1]);
        EXPECT_EQ(digests[0][0], digests[0][1]);
    }
}

}  // namespace
