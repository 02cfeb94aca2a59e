/*
 * Keeps texts as spans into large byte blocks, with a per-number bit for full case folding and one
 * for cell use, plus an open-addressing table for interning. Add alone copies bytes and hands out
 * numbers; Intern and Append decide when to call it. Clear frees everything once CountRows brings
 * the row count to zero.
 */
#include "app/rows/text_store.h"

#include "app/rows/letter_case.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace {

// Texts are put in blocks of this size; a text of more than a quarter of it gets a block of
// its own, so that a block is never mostly empty.
constexpr uint32_t kBlockSize = 256 * 1024;

}  // namespace

TextId TextStore::Add(std::string_view text, TextUse use)
{
    // Spans keep 32-bit lengths and numbers are TextId, so larger input is refused as an
    // allocation failure.
    if (text.size() > std::numeric_limits<uint32_t>::max() || spans_.size() >= std::numeric_limits<TextId>::max())
        throw std::bad_alloc();  // more than the numbers can tell apart
    const auto length = uint32_t(text.size());
    uint32_t index = 0;
    // Example: a 70000-byte text exceeds 65536, a quarter of 262144, so it gets a block of exactly
    // its size; a smaller text that no longer fits starts a new block, leaving fewer bytes unused
    // than its own length.
    if (length > kBlockSize / 4) {
        blocks_.push_back({std::unique_ptr<char[]>(new char[length]), length, 0});
        index = uint32_t(blocks_.size() - 1);
    } else {
        // Cell and detail texts have separate open blocks, so cell texts stay next to each other.
        uint32_t& open = open_[size_t(use)];
        if (open == kNoBlock || blocks_[open].size - blocks_[open].used < length) {
            blocks_.push_back({std::unique_ptr<char[]>(new char[kBlockSize]), kBlockSize, 0});
            open = uint32_t(blocks_.size() - 1);
        }
        index = open;
    }
    Block& block = blocks_[index];
    std::memcpy(block.bytes.get() + block.used, text.data(), length);
    spans_.push_back({index, block.used, length});
    fullFold_.push_back(NeedsFullCaseFold(text));
    inCell_.push_back(use == TextUse::Cell);
    block.used += length;
    return TextId(spans_.size() - 1);
}

size_t TextStore::SlotOf(std::string_view text) const
{
    const size_t mask = slots_.size() - 1;
    // Linear probing ends because Grow keeps the table at most half full; 0 can mark a free slot
    // since the empty text is never interned.
    for (size_t slot = std::hash<std::string_view>()(text) & mask;; slot = (slot + 1) & mask)
        if (slots_[slot] == 0 || Text(slots_[slot]) == text)
            return slot;
}

void TextStore::Grow()
{
    // After the swap slots_ is the new table, at least 64 slots, and old holds the numbers to
    // reinsert.
    std::vector<TextId> old(std::max<size_t>(64, slots_.size() * 2), 0);
    old.swap(slots_);
    for (TextId id : old)
        if (id != 0)
            slots_[SlotOf(Text(id))] = id;
}

TextId TextStore::Intern(std::string_view text, TextUse use)
{
    if (text.empty())
        return 0;
    // Grow comes before the probe so the slot found stays valid. Example: 32 texts in 64 slots
    // give 33 × 2 = 66 > 64, doubling to 128.
    if ((interned_ + 1) * 2 > slots_.size())
        Grow();
    const size_t slot = SlotOf(text);
    if (slots_[slot] == 0) {
        slots_[slot] = Add(text, use);
        ++interned_;
    } else if (use == TextUse::Cell) {
        inCell_[slots_[slot]] = true;
    }
    return slots_[slot];
}

TextId TextStore::Append(std::string_view text)
{
    if (text.empty())
        return 0;
    // Only the last appended text is compared, so a path set in one table and then in the other
    // shares one copy.
    if (lastAppended_ == 0 || Text(lastAppended_) != text)
        lastAppended_ = Add(text, TextUse::Cell);
    return lastAppended_;
}

void TextStore::CountRows(int64_t count)
{
    rows_ += count;
    if (rows_ <= 0)
        Clear();
}

void TextStore::Clear()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    // Number 0 stays the empty text, so Text(0) and the per-number vectors remain valid.
    spans_.assign(1, Span{0, 0, 0});
    spans_.shrink_to_fit();
    fullFold_.assign(1, false);
    fullFold_.shrink_to_fit();
    inCell_.assign(1, false);
    inCell_.shrink_to_fit();
    slots_.clear();
    slots_.shrink_to_fit();
    interned_ = 0;
    lastAppended_ = 0;
    // The old blocks are gone, so the next Add must start new ones.
    open_[0] = open_[1] = kNoBlock;
    rows_ = 0;
}
