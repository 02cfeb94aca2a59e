#include "app/rows/text_search.h"

#include <cstring>

namespace {

// A text is searched in pieces of at most this size (plus the needle's length), so that no
// folded copy of a long text is made whole; a run of small texts is at most a store's block.
constexpr size_t kPiece = 256 * 1024;

// A byte with A-Z folded to a-z: a plain expression, which the compiler turns into vector code.
inline char FoldedAscii(unsigned char byte)
{
    return static_cast<char>(byte - unsigned('A') < 26U ? byte + ('a' - 'A') : byte);
}

// Folds `text` into `out` (as many bytes); whether any byte is beyond ASCII.
bool FoldAscii(std::string_view text, char* out)
{
    unsigned char high = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        high |= byte;
        out[i] = FoldedAscii(byte);
    }
    return (high & 0x80U) != 0;
}

// Code points beyond ASCII that have case or are the folded form of one that has: Latin beyond
// ASCII, Greek, Cyrillic, Armenian, Georgian, Cherokee and the rest up to U+1FFF, letterlike
// symbols and Roman numerals, circled letters, Glagolitic and Coptic, the Latin and Cyrillic
// extensions, the ligatures U+FB00 to U+FB17, fullwidth Latin, and everything beyond U+FFFF.
// CJK, kana, Hangul and most punctuation have no case.
bool MayHaveCase(char32_t c)
{
    return (c >= 0xB5 && c <= 0x1FFF) || (c >= 0x2100 && c <= 0x218F) || (c >= 0x24B6 && c <= 0x24E9) ||
           (c >= 0x2C00 && c <= 0x2D2F) || (c >= 0xA640 && c <= 0xA7FF) || (c >= 0xAB70 && c <= 0xABBF) ||
           (c >= 0xFB00 && c <= 0xFB17) || (c >= 0xFF21 && c <= 0xFF5A) || c >= 0x10000;
}

// The folded copy of a piece being searched, kept between calls so that a scan allocates once.
std::string& FoldBuffer()
{
    thread_local std::string buffer;
    return buffer;
}

}  // namespace

TextSearch::TextSearch(std::string foldedNeedle, Fold fold) : needle_(std::move(foldedNeedle)), fold_(std::move(fold))
{
}

bool TextSearch::NeedsFullFold(std::string_view text)
{
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at < end) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        // Two or three bytes of UTF-8; four bytes are beyond U+FFFF, anything else is not UTF-8.
        size_t extra = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (*at >= 0xC2 && *at <= 0xDF) {
            extra = 1;
            c = *at & 0x1FU;
            least = 0x80;
        } else if (*at >= 0xE0 && *at <= 0xEF) {
            extra = 2;
            c = *at & 0x0FU;
            least = 0x800;
        } else {
            return true;
        }
        if (size_t(end - at) <= extra)
            return true;
        for (size_t i = 1; i <= extra; ++i) {
            if ((at[i] & 0xC0U) != 0x80)
                return true;
            c = (c << 6U) | (at[i] & 0x3FU);
        }
        if (c < least || (c >= 0xD800 && c <= 0xDFFF) || MayHaveCase(c))
            return true;
        at += extra + 1;
    }
    return false;
}

bool TextSearch::FoundFoldingAscii(std::string_view text) const
{
    std::string& folded = FoldBuffer();
    // Pieces overlap by the needle's length less one, so that no place is missed.
    for (size_t start = 0;; start += kPiece) {
        const std::string_view piece = text.substr(start, kPiece + needle_.size() - 1);
        folded.resize(piece.size());
        FoldAscii(piece, folded.data());
        if (memmem(folded.data(), folded.size(), needle_.data(), needle_.size()) != nullptr)
            return true;
        if (start + piece.size() >= text.size())
            return false;
    }
}

bool TextSearch::Finds(std::string_view text) const
{
    if (needle_.empty())
        return true;
    if (NeedsFullFold(text))
        return fold_(text).find(needle_) != std::string::npos;
    return FoundFoldingAscii(text);
}

void TextSearch::FindInRun(const TextStore& store, TextId first, TextId last, std::vector<bool>& found) const
{
    if (first == last) {
        found[first] = Finds(store.Text(first));
        return;
    }
    const char* const base = store.Text(first).data();
    const std::string_view lastText = store.Text(last);
    const std::string_view run(base, size_t(lastText.data() + lastText.size() - base));
    std::string& folded = FoldBuffer();
    folded.resize(run.size());
    const bool beyondAscii = FoldAscii(run, folded.data());

    // Each place the needle is found marks the text it lies in, unless it spans two texts; the
    // search goes on after the end of a marked text.
    TextId id = first;
    size_t textEnd = store.Text(id).size();
    for (size_t from = 0; from < folded.size();) {
        const void* hit = memmem(folded.data() + from, folded.size() - from, needle_.data(), needle_.size());
        if (hit == nullptr)
            break;
        const auto at = size_t(static_cast<const char*>(hit) - folded.data());
        while (textEnd <= at) {
            ++id;
            textEnd = size_t(store.Text(id).data() - base) + store.Text(id).size();
        }
        if (at + needle_.size() <= textEnd) {
            found[id] = true;
            from = textEnd;
        } else {
            from = at + 1;
        }
    }
    if (!beyondAscii)
        return;
    // Texts with letters of other cases or bytes that are not UTF-8 are decided by full folding.
    for (TextId each = first; each <= last; ++each) {
        const std::string_view text = store.Text(each);
        if (NeedsFullFold(text))
            found[each] = fold_(text).find(needle_) != std::string::npos;
    }
}

std::vector<bool> TextSearch::FindAll(const TextStore& store) const
{
    const auto count = TextId(store.Count());
    std::vector<bool> found(count, needle_.empty());
    if (needle_.empty())
        return found;
    // Runs of texts that lie one after another in one block, each searched at once.
    for (TextId first = 1; first < count;) {
        const std::string_view text = store.Text(first);
        const char* end = text.data() + text.size();
        size_t bytes = text.size();
        TextId last = first;
        while (last + 1 < count) {
            const std::string_view next = store.Text(last + 1);
            if (next.data() != end || bytes + next.size() > kPiece)
                break;
            end += next.size();
            bytes += next.size();
            ++last;
        }
        FindInRun(store, first, last, found);
        first = last + 1;
    }
    return found;
}
