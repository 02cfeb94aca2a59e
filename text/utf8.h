#pragma once
// Texts read from metainfo files come in whatever encoding their creator used. This tells UTF-8
// from the rest; reading the rest is text/code_page.h's, which builds on it.

#include <string_view>

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short. The empty text is well-formed; so is a zero byte.
bool IsValidUtf8(std::string_view bytes);
