#include "app/rows/text_search.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "app/rows/in_parts.h"

namespace {

// A byte of a text is the needle's byte `k` when (byte | ignored[k]) == needle[k]: ignored is
// the case bit 0x20 for a letter a-z (so 'A' and 'a' both match 'a'), 0 for any other byte.
// Bytes from 0x80 on keep their high bit, so never match a letter.
std::string IgnoredBits(const std::string& needle)
{
    std::string ignored(needle.size(), '\0');
    for (size_t k = 0; k < needle.size(); ++k)
        if (needle[k] >= 'a' && needle[k] <= 'z')
            ignored[k] = 0x20;
    return ignored;
}

}  // namespace

TextSearch::TextSearch(std::string foldedNeedle, Fold fold)
    : needle_(std::move(foldedNeedle)), ignored_(IgnoredBits(needle_)), fold_(std::move(fold))
{
}

bool TextSearch::MatchesAt(const char* at) const
{
    for (size_t k = 0; k < needle_.size(); ++k)
        if (char(at[k] | ignored_[k]) != needle_[k])
            return false;
    return true;
}

const char* TextSearch::FindFoldingAscii(const char* begin, const char* from, const char* end) const
{
    const size_t length = needle_.size();
    if (size_t(end - from) < length)
        return nullptr;
    const char* const lastStart = end - length;
    const char* at = from;
#ifdef __SSE2__
    // Sixteen places at a time: those where the needle's first and last bytes match, each then
    // compared whole. The last sixteen places of the range are looked at once more, from the
    // range's start on, instead of byte by byte.
    const __m128i firstIgnored = _mm_set1_epi8(ignored_.front());
    const __m128i first = _mm_set1_epi8(needle_.front());
    const __m128i lastIgnored = _mm_set1_epi8(ignored_.back());
    const __m128i last = _mm_set1_epi8(needle_.back());
    const auto places = [&](const char* start) {
        const __m128i firsts = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start)), firstIgnored);
        const __m128i lasts =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start + length - 1)), lastIgnored);
        return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(firsts, first), _mm_cmpeq_epi8(lasts, last))));
    };
    const auto firstMatch = [&](const char* start, unsigned candidates) -> const char* {
        for (; candidates != 0; candidates &= candidates - 1) {
            const char* place = start + __builtin_ctz(candidates);
            if (MatchesAt(place))
                return place;
        }
        return nullptr;
    };
    for (; at + 15 <= lastStart; at += 16)
        if (const char* found = firstMatch(at, places(at)))
            return found;
    if (at <= lastStart && lastStart - begin >= 15) {
        const char* start = lastStart - 15;
        return firstMatch(start, places(start) & (~0U << unsigned(at - start)));
    }
#else
    (void)begin;
#endif
    for (; at <= lastStart; ++at)
        if (MatchesAt(at))
            return at;
    return nullptr;
}

bool TextSearch::Finds(const TextStore& store, TextId id) const
{
    if (needle_.empty())
        return true;
    const std::string_view text = store.Text(id);
    if (store.NeedsFullFold(id))
        return fold_(text).find(needle_) != std::string::npos;
    return FindFoldingAscii(text.data(), text.data(), text.data() + text.size()) != nullptr;
}

void TextSearch::FindInRange(const TextStore& store, TextId first, TextId end, std::vector<char>& found) const
{
    // Cells' texts that lie one after another in the store make a run, searched where it lies
    // at once; `ends` says where each text of the run ends.
    const char* runBegin = nullptr;
    const char* runEnd = nullptr;
    std::vector<std::pair<TextId, const char*>> ends;
    const auto searchRun = [&] {
        if (ends.empty())
            return;
        size_t text = 0;
        for (const char* from = runBegin; from != runEnd;) {
            const char* hit = FindFoldingAscii(runBegin, from, runEnd);
            if (hit == nullptr)
                break;
            // A place marks the text it lies in, unless it spans two; the search goes on after
            // the end of a marked text.
            while (ends[text].second <= hit)
                ++text;
            if (hit + needle_.size() <= ends[text].second) {
                found[ends[text].first] = 1;
                from = ends[text].second;
            } else {
                from = hit + 1;
            }
        }
        ends.clear();
    };
    for (TextId id = first; id < end; ++id) {
        if (!store.InCell(id))
            continue;
        const std::string_view text = store.Text(id);
        if (store.NeedsFullFold(id)) {
            found[id] = fold_(text).find(needle_) != std::string::npos ? 1 : 0;
            continue;
        }
        if (text.data() != runEnd) {
            searchRun();
            runBegin = text.data();
        }
        runEnd = text.data() + text.size();
        ends.emplace_back(id, runEnd);
    }
    searchRun();
}

std::vector<char> TextSearch::FindAll(const TextStore& store) const
{
    std::vector<char> found(store.Count(), needle_.empty() ? 1 : 0);
    if (needle_.empty() || found.empty())
        return found;
    InParts(found.size(), kTextsForAThread, [&](size_t, size_t begin, size_t end) {
        FindInRange(store, TextId(std::max<size_t>(begin, 1)), TextId(end), found);
    });
    return found;
}
