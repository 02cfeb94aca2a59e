#pragma once
// TextSearch: finds the texts that hold a needle, ignoring letter case, for the find bar of the
// lists. Most texts are ASCII, Chinese or other scripts without letter case: for them folding is
// ASCII's A-Z to a-z, and the store's texts are searched where they lie, a block at a time. A
// text with a letter beyond ASCII that has case (Latin accents, Greek, Cyrillic, fullwidth
// Latin, ...) or bytes that are not UTF-8 (a path in GBK) is folded whole by `fold`, which reads
// it as the list shows it.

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
    [[nodiscard]] bool Finds(std::string_view text) const;
    // By number: whether each text of the store holds the needle (index 0, the empty text,
    // holds only the empty needle).
    [[nodiscard]] std::vector<bool> FindAll(const TextStore& store) const;

    // Whether a text needs `fold`: bytes that are not UTF-8, or a letter beyond ASCII that may
    // have case.
    [[nodiscard]] static bool NeedsFullFold(std::string_view text);

private:
    // ASCII-folded `text` holds the needle.
    bool FoundFoldingAscii(std::string_view text) const;
    // Marks the texts `first`..`last` of the store, which lie one after another in memory.
    void FindInRun(const TextStore& store, TextId first, TextId last, std::vector<bool>& found) const;

    std::string needle_;
    Fold fold_;
};
