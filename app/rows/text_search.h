#pragma once
// TextSearch: finds the texts that hold a needle, ignoring letter case, for the find bar of the
// lists. Most texts are ASCII, Chinese or other scripts without letter case: for them folding is
// ASCII's A-Z to a-z, and the store's texts are searched where they lie, without a folded copy,
// a run of texts that lie one after another at a time. A
// text with a letter beyond ASCII that has case (Latin accents, Greek, Cyrillic, fullwidth
// Latin, ...) or bytes that are not UTF-8 (a path in GBK) is folded whole by `fold`, which reads
// it as the list shows it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/rows/text_store.h"

class TextSearch final {
public:
    // The text as the list shows it, case-folded, as UTF-8.
    using Fold = std::function<std::string(std::string_view bytes)>;

    // `foldedNeedle`: the needle already folded by the same rule (UTF-8).
    TextSearch(std::string foldedNeedle, Fold fold);

    // An empty needle is found in every text.
    bool Empty() const { return needle_.empty(); }
    // Whether the text numbered `id` in `store` holds the needle.
    [[nodiscard]] bool Finds(const TextStore& store, TextId id) const;
    // By number: whether each text of the store kept for a cell (TextStore::InCell) holds the
    // needle; 0 for the others. The store is searched by up to four threads at once, which only
    // read it and the texts' folding.
    [[nodiscard]] std::vector<char> FindAll(const TextStore& store) const;
    // Texts enough for a thread of FindAll.
    static constexpr size_t kTextsForAThread = 200000;

private:
    // Whether the needle is at `at`, folding A-Z.
    bool MatchesAt(const char* at) const;
    // The first place from `from` on where the needle lies, folding A-Z, wholly before `end`;
    // null when none. The bytes from `begin` (<= `from`) may be read too.
    const char* FindFoldingAscii(const char* begin, const char* from, const char* end) const;
    // Marks in `found` the texts numbered `first` to `end` (not included) kept for a cell that
    // hold the needle.
    void FindInRange(const TextStore& store, TextId first, TextId end, std::vector<char>& found) const;

    std::string needle_;
    std::string ignored_;  // by byte of the needle: the bits a text's byte may differ in
    Fold fold_;
};
