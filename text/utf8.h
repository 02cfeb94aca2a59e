#pragma once
// Texts read from metainfo files come in whatever encoding their creator used. These helpers
// tell UTF-8 from the rest and turn the Chinese legacy encoding into UTF-8.

#include <string>
#include <string_view>

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short. The empty text is well-formed; so is a zero byte.
bool IsValidUtf8(std::string_view bytes);

// `bytes` read as GB18030 (a superset of GBK and GB2312), as UTF-8, through glibc's iconv.
// A byte that starts no valid GB18030 sequence, or a sequence cut short at the end, becomes
// U+FFFD, and decoding goes on with the next byte: one unreadable byte does not hide the rest
// of a name. Empty only for an empty input; without a GB18030 converter in the C library,
// ASCII stays and every other byte becomes U+FFFD. std::bad_alloc when memory runs out.
// CodePageToUtf8(bytes, kDefaultCodePage).
std::string Gb18030ToUtf8(std::string_view bytes);

// A text of unknown encoding as UTF-8: as it is when it is valid UTF-8, otherwise read as
// GB18030, the encoding of older Chinese torrents and file names. The rule with a torrent's own
// code page and a caller's default is TextDecoder (text/code_page.h); this is it with neither.
std::string TextAsUtf8(std::string_view bytes);

// A file-system path as UTF-8: as it is when it is valid UTF-8, else each part between "/" by
// TextAsUtf8, so that a GBK-named file in a UTF-8 folder reads right. The one rule by which
// the window shows paths and the programs write them as text (JSON, the window's exports).
std::string PathAsUtf8(std::string_view path);
