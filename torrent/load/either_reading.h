#pragma once
// The one choice between the two readings of a file read whole: flat (bencode/flat_document.h)
// for a canonical dictionary, the common case, and CTorrent's tree for any other bytes, which
// also says what is wrong with those that do not decode.

#include <string_view>
#include <utility>

#include "bencode/file_bytes.h"
#include "bencode/flat_document.h"
#include "torrent/document/torrent.h"

// flat(root) when `bytes` read flat as a canonical dictionary; otherwise tree(torrent, loaded)
// after CTorrent::LoadBytes, `loaded` its answer (LastLoadOutcome() then says why not). Either
// way, and when either throws, the thread's flat tokens are trimmed after.
template <typename Flat, typename Tree>
auto WithEitherReading(FileBytes&& bytes, const DecodeStatus& status, Flat flat, Tree tree)
{
    struct TrimAfter {
        TrimAfter() = default;
        TrimAfter(const TrimAfter&) = delete;
        TrimAfter& operator=(const TrimAfter&) = delete;
        ~TrimAfter() { TrimThreadFlatTokens(); }
    } trim;
    FlatTokens& tokens = ThreadFlatTokens();
    const std::string_view view(bytes.data(), bytes.size());
    if (ParseFlat(view, tokens) && FlatRoot(tokens, view).IsDictionary())
        return flat(FlatRoot(tokens, view));
    CTorrent torrent;
    const bool loaded = torrent.LoadBytes(std::move(bytes), status);
    return tree(torrent, loaded);
}
