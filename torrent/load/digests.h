#pragma once
// The digests of info dictionaries: SHA-1 (the project's own) for the v1 swarm, SHA-256
// (OpenSSL's) for the v2 one, as raw bytes and as hex text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using Sha1Digest = std::array<uint8_t, 20>;
using Sha256Digest = std::array<uint8_t, 32>;

Sha1Digest Sha1Of(std::string_view bytes);
// std::bad_alloc when OpenSSL cannot have its digest context.
Sha256Digest Sha256Of(std::string_view bytes);

// The lowercase hex digits of a digest (40 or 64). std::bad_alloc when memory runs out.
template <size_t N>
std::string HexOf(const std::array<uint8_t, N>& digest);
