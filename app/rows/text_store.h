#pragma once
// TextStore: the texts of the rows of both result lists, each kept once as bytes in large
// blocks and known by a number (TextId; 0 is the empty text). A batch of a few hundred thousand
// files makes as many rows, so a row keeps numbers, not strings.
//
// Texts that repeat from row to row (names, links, full links, reasons) are interned: the same
// bytes give the same number. A path is appended as it comes, but the path just appended is
// shared: the lower list's row of a file takes the upper list's copy of its path.
//
// Nothing is removed alone. The tables that keep numbers say how many rows they hold; when
// none holds any, the store is emptied.

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

using TextId = uint32_t;

// What a text is kept for: a cell's text, which the find bar searches, or a row's detail (a
// full link, a problem), which it does not. The two lie in blocks of their own, so that the
// cells' texts lie one after another.
enum class TextUse : uint8_t { Cell, Detail };

class TextStore final {
public:
    // The number of the bytes, the same for the same bytes (kept for a cell from the first use
    // for one on).
    TextId Intern(std::string_view text, TextUse use = TextUse::Cell);
    // A new number for the bytes of a cell, unless they are the bytes appended last.
    TextId Append(std::string_view text);
    // Empty for 0 and for a number the store does not have.
    std::string_view Text(TextId id) const
    {
        if (id == 0 || id >= spans_.size())
            return {};
        const Span& span = spans_[id];
        return {blocks_[span.block].bytes.get() + span.offset, span.length};
    }
    // Whether finding a needle in the text in any letter case needs more than folding A-Z
    // (NeedsFullCaseFold), told when the text came: one bit a text.
    bool NeedsFullFold(TextId id) const { return id < fullFold_.size() && fullFold_[id]; }
    // Whether the text was kept for a cell: one bit a text.
    bool InCell(TextId id) const { return id < inCell_.size() && inCell_[id]; }

    // Rows that hold numbers of this store came (`count` > 0) or went (< 0); when none is left
    // the store is emptied.
    void CountRows(int64_t count);
    // Texts kept, the empty one included (for tests).
    size_t Count() const { return spans_.size(); }

private:
    struct Span {
        uint32_t block;
        uint32_t offset;
        uint32_t length;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        uint32_t size = 0;
        uint32_t used = 0;
    };
    TextId Add(std::string_view text, TextUse use);
    void Clear();
    // The interning table: open addressing over the numbers, at most half full.
    size_t SlotOf(std::string_view text) const;
    void Grow();

    static constexpr uint32_t kNoBlock = std::numeric_limits<uint32_t>::max();

    std::vector<Block> blocks_;
    uint32_t open_[2] = {kNoBlock, kNoBlock};  // by TextUse: the block that takes small texts
    std::vector<Span> spans_{Span{0, 0, 0}};   // by number; 0 is the empty text
    std::vector<bool> fullFold_{false};        // by number
    std::vector<bool> inCell_{false};          // by number
    std::vector<TextId> slots_;                // 0: a free slot
    size_t interned_ = 0;
    TextId lastAppended_ = 0;
    int64_t rows_ = 0;
};
