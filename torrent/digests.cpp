#include "torrent/digests.h"

#include <openssl/evp.h>

#include <cstdint>
#include <new>

#include "sha1/sha1.h"
#include "text/hex.h"

std::string Sha1Hex(std::string_view bytes)
{
    CSHA1 sha;
    // AddData takes 32-bit counts; a document is at most 100 MiB, but feed it in pieces anyway.
    constexpr size_t kPiece = size_t{1} << 30;
    for (size_t done = 0; done < bytes.size(); done += kPiece) {
        const size_t piece = bytes.size() - done < kPiece ? bytes.size() - done : kPiece;
        sha.AddData(reinterpret_cast<const uint8_t*>(bytes.data() + done), static_cast<uint32_t>(piece));
    }
    sha.Finish();
    uint8_t digest[20];
    sha.CopyDigest(digest);
    return LowerHex({reinterpret_cast<const char*>(digest), sizeof digest});
}

std::string Sha256Hex(std::string_view bytes)
{
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    // It fails only when OpenSSL cannot allocate its digest context.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digestLength, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
    return LowerHex({reinterpret_cast<const char*>(digest), digestLength});
}
