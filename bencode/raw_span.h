#pragma once
// Where a value ends in the bytes as they stand, by the bencoding grammar alone: for the bytes
// of a torrent's "info" dictionary exactly as the file holds them, which is what clients that
// do not re-encode it hash.

#include <cstdint>
#include <optional>

// The offset just past the value that starts at `pos`: "i" ... "e"; digits ":" and that many
// bytes; "l" or "d", values, "e" (a dictionary's keys are values like the rest). Nothing when
// the bytes there are no complete value (a container still open at the end included) or nest
// deeper than kMaxNestingDepth. Linear in the bytes it passes; no recursion, no allocation.
[[nodiscard]] std::optional<uint64_t> RawValueEnd(const char* buf, uint64_t len, uint64_t pos) noexcept;
