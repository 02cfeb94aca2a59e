#pragma once
// The share of a run that one of N processes takes (--shard K/N): a file belongs to shard K
// when the FNV-1a 64-bit hash of its path's bytes, modulo N, is K - 1. The hash depends on
// the bytes alone, never on the machine or the run, so N processes on any hosts split one
// run into disjoint parts whose union is the whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// FNV-1a, 64 bits: offset basis 14695981039346656037, prime 1099511628211.
[[nodiscard]] uint64_t Fnv1a64(std::string_view bytes);

struct Shard {
    uint64_t number = 1;  // K, from 1
    uint64_t count = 1;   // N

    [[nodiscard]] bool Holds(std::string_view path) const { return count == 1 || Fnv1a64(path) % count == number - 1; }
};

// "K/N" in decimal digits, 1 <= K <= N < 2^63; none for anything else.
[[nodiscard]] std::optional<Shard> ParseShard(const std::string& text);
