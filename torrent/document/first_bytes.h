#pragma once
// What a torrent load refuses in a file's first bytes, before the rest is read.

#include <string_view>

#include "bencode/file_bytes.h"

// The FirstBytesCheck of a torrent load: a saved web page (after an optional UTF-8 byte-order
// mark and white space, "<!DOCTYPE", "<html" or "<?xml" in any case) is LoadFailure::HtmlPage,
// a Mac's AppleDouble file (00 05 16 07) LoadFailure::AppleDouble, and anything that does not
// start with "d" is not a torrent: LoadFailure::NotDictionary for a list, an integer or a string,
// not bencode at byte 0 for anything else. Each LoadFailure as DecodeError::Refused with the
// failure in `status.refusal`.
[[nodiscard]] bool AcceptTorrentFirstBytes(std::string_view head, DecodeStatus& status) noexcept;
