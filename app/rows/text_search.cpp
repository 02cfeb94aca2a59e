#include "app/rows/text_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "app/rows/letter_case.h"

namespace {

// A text is searched in pieces of at most this size (plus the needle's length), so that no
// folded copy of a long text is made whole; a run of small texts is at most a store's block.
constexpr size_t kPiece = 256 * 1024;

// Folds A-Z to a-z in `text` into `out` (as many bytes), sixteen bytes at a time.
void FoldAscii(std::string_view text, char* out)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        // Signed comparisons: bytes from 0x80 on are negative, so never between 'A' and 'Z'.
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, beforeA), _mm_cmplt_epi8(bytes, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(bytes, _mm_and_si128(upper, caseBit)));
    }
#endif
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out[i] = static_cast<char>(byte - unsigned('A') < 26U ? byte + ('a' - 'A') : byte);
    }
}

// The folded copy of a piece being searched, kept between calls so that a scan allocates once.
std::string& FoldBuffer()
{
    thread_local std::string buffer;
    return buffer;
}

}  // namespace

TextSearch::TextSearch(std::string foldedNeedle, Fold fold)
    : needle_(std::move(foldedNeedle)), fold_(std::move(fold)),
      needleHasLetters_(std::any_of(needle_.begin(), needle_.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
{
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
    if (NeedsFullCaseFold(text))
        return fold_(text).find(needle_) != std::string::npos;
    return FoundFoldingAscii(text);
}

void TextSearch::FindInRange(const TextStore& store, const std::vector<char>& wanted, TextId first, TextId end,
                             std::vector<char>& found) const
{
    // The wanted texts are folded one after another into `folded`, which is searched at once
    // whenever it is full; `ends` says where each text ends in it.
    const auto folded = std::make_unique<char[]>(2 * kPiece);
    size_t used = 0;
    std::vector<std::pair<TextId, size_t>> ends;
    const auto searchFolded = [&] {
        size_t text = 0;
        for (size_t from = 0; from < used;) {
            const void* hit = memmem(folded.get() + from, used - from, needle_.data(), needle_.size());
            if (hit == nullptr)
                break;
            // A place marks the text it lies in, unless it spans two; the search goes on after
            // the end of a marked text.
            const auto at = size_t(static_cast<const char*>(hit) - folded.get());
            while (ends[text].second <= at)
                ++text;
            if (at + needle_.size() <= ends[text].second) {
                found[ends[text].first] = 1;
                from = ends[text].second;
            } else {
                from = at + 1;
            }
        }
        used = 0;
        ends.clear();
    };
    for (TextId id = first; id < end; ++id) {
        if (wanted[id] == 0)
            continue;
        const std::string_view text = store.Text(id);
        if (store.NeedsFullFold(id)) {
            found[id] = fold_(text).find(needle_) != std::string::npos ? 1 : 0;
        } else if (text.size() > kPiece) {
            found[id] = FoundFoldingAscii(text) ? 1 : 0;
        } else {
            if (needleHasLetters_)
                FoldAscii(text, folded.get() + used);
            else  // folding changes letters only: a needle without any finds the same places
                std::memcpy(folded.get() + used, text.data(), text.size());
            used += text.size();
            ends.emplace_back(id, used);
            if (used >= kPiece)
                searchFolded();
        }
    }
    searchFolded();
}

std::vector<char> TextSearch::FindAll(const TextStore& store, const std::vector<char>& wanted) const
{
    const auto count = TextId(std::min(store.Count(), wanted.size()));
    std::vector<char> found(count, needle_.empty() ? 1 : 0);
    if (needle_.empty() || count == 0)
        return found;
    // Parts of the numbers searched side by side, one a core, when there are enough texts.
    constexpr TextId kTextsForAThread = 200000;
    const TextId parts =
        std::clamp<TextId>(std::min(std::thread::hardware_concurrency(), 4U), 1, 1 + count / kTextsForAThread);
    const TextId part = count / parts + 1;
    std::vector<std::thread> helpers;
    for (TextId each = 1; each < parts; ++each)
        helpers.emplace_back(
            [&, each] { FindInRange(store, wanted, each * part, std::min(count, (each + 1) * part), found); });
    FindInRange(store, wanted, 1, std::min(count, part), found);
    for (std::thread& helper : helpers)
        helper.join();
    return found;
}
