#include "torrent/load/digests.h"

#include <openssl/evp.h>

#include <new>

#include "sha1/sha1.h"
#include "text/hex.h"

Sha1Digest Sha1Of(std::string_view bytes)
{
    CSHA1 sha;
    // AddData takes 32-bit counts; a document is at most 100 MiB, but feed it in pieces anyway.
    constexpr size_t kPiece = size_t{1} << 30;
    for (size_t done = 0; done < bytes.size(); done += kPiece) {
        const size_t piece = bytes.size() - done < kPiece ? bytes.size() - done : kPiece;
        sha.AddData(reinterpret_cast<const uint8_t*>(bytes.data() + done), static_cast<uint32_t>(piece));
    }
    sha.Finish();
    Sha1Digest digest;
    sha.CopyDigest(digest.data());
    return digest;
}

Sha256Digest Sha256Of(std::string_view bytes)
{
    Sha256Digest digest;
    unsigned int digestLength = 0;
    // It fails only when OpenSSL cannot allocate its digest context.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &digestLength, EVP_sha256(), nullptr) != 1 ||
        digestLength != digest.size())
        throw std::bad_alloc();
    return digest;
}

template <size_t N>
std::string HexOf(const std::array<uint8_t, N>& digest)
{
    return LowerHex({reinterpret_cast<const char*>(digest.data()), N});
}
template std::string HexOf(const Sha1Digest& digest);
template std::string HexOf(const Sha256Digest& digest);
