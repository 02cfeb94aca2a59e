#pragma once
// Which texts ASCII's case folding is enough for: the find bar folds A-Z alone in most texts and
// folds fully only the few that need it.

#include <string_view>

// Whether finding a needle in `text` in any letter case needs more than folding A-Z: bytes that
// are not UTF-8 (a path in GBK, read another way for showing), or a letter beyond ASCII that may
// have case (Latin accents, Greek, Cyrillic, fullwidth Latin, ...). Chinese, kana, Hangul and
// most punctuation have none.
[[nodiscard]] bool NeedsFullCaseFold(std::string_view text);
