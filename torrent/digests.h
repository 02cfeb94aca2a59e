#pragma once
// The digests of info dictionaries as hex text: SHA-1 (the project's own) for the v1 swarm,
// SHA-256 (OpenSSL's) for the v2 one.

#include <string>
#include <string_view>

// 40 lowercase hex digits. std::bad_alloc when memory runs out.
std::string Sha1Hex(std::string_view bytes);
// 64 lowercase hex digits. std::bad_alloc when memory runs out (OpenSSL's context included).
std::string Sha256Hex(std::string_view bytes);
