/*
 * Parses --shard values and hashes paths for the shard test: ParseShard splits at the first slash
 * and checks both numbers with ParseCount.
 */
#include "cli/shard.h"

#include <cstdlib>

namespace {

// Decimal digits alone, below 2^63.
std::optional<uint64_t> ParseCount(const std::string& text)
{
    // At most 18 digits keeps the value below 10^18, under 2^63, so strtoull cannot overflow;
    // signs, spaces and empty text are refused.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::optional<Shard> ParseShard(const std::string& text)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const std::optional<uint64_t> number = ParseCount(text.substr(0, slash));
    const std::optional<uint64_t> count = ParseCount(text.substr(slash + 1));
    if (!number || !count || *number < 1 || *number > *count)
        return std::nullopt;
    return Shard{*number, *count};
}
