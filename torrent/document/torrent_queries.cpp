// CTorrent: the field queries on the loaded dictionaries.
#include "torrent/document/torrent.h"

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <limits>
#include <utility>

#include "bencode/flat_document.h"
#include "bencode/tree_value.h"
#include "torrent/document/total_length.h"
#include "torrent/document/typed_lookup.h"
#include "torrent/document/value_queries.h"

namespace {

// A missing key gives an empty text; a value that is present, of any kind, is read through AsText.
ByteString TextOf(const CAtomDicti& dict, const char* key)
{
    const CAtom* value = dict.Lookup(key);
    return value ? value->AsText() : ByteString();
}

// Checks one element of "files" and gives its length; false when it breaks a rule. With
// `path` given, also builds the path: a backslash before the text of each "path" element.
template <typename Value>
bool ReadFileEntry(Value element, int64_t& length, ByteString* path)
{
    // A negative or non-integer length rejects the element, so no entry and no sum ever carries a
    // negative length.
    const Value lengthValue = element.Lookup("length");
    if (!lengthValue.IsInteger() || lengthValue.Integer() < 0)
        return false;
    const Value pathValue = element.Lookup("path");
    if (!pathValue.IsList())
        return false;
    // First pass: every element must be a string, and the path's size is summed as one backslash
    // plus its bytes. ["a","bc"] gives 1+1+1+2 = 5, that is \a\bc.
    bool allTexts = true;
    size_t pathLength = 0;
    pathValue.ForEachItem([&](Value part) {
        allTexts = allTexts && part.IsString();
        pathLength += 1 + part.Bytes().size();
    });
    if (!allTexts)
        return false;
    if (path) {
        // Built in place at its final size: each element's text (AsText) after a backslash.
        const size_t start = path->size();
        path->reserve(start + pathLength);
        pathValue.ForEachItem([path](Value part) {
            *path += '\\';
            path->append(part.Bytes());
        });
        // Only the bytes appended after `start` go to ZeroBytesToSpaces; what `path` held before
        // is left alone.
        ZeroBytesToSpaces(path->data() + start, path->size() - start);
    }
    // `length` is written only on success, so callers start it at 0 and a rejected element adds
    // nothing.
    length = lengthValue.Integer();
    return true;
}

}  // namespace

ByteString CTorrent::GetComment() const
{
    return TextOf(root, "comment");
}
ByteString CTorrent::GetCreatedBy() const
{
    return TextOf(root, "created by");
}
ByteString CTorrent::GetName() const
{
    return TextOf(infoDict, "name");
}

int32_t CTorrent::GetPieceLength() const
{
    // Low32 keeps the low 32 bits: a "piece length" of 4294983680 (2^32 + 16384) reads as 16384.
    return PieceLengthIn(TreeValue(&infoDict));
}

bool CTorrent::GetPieceHashes(std::vector<PieceHash>& hashes) const
{
    hashes.clear();
    const CAtomString* pieces = LookupString(infoDict, "pieces");
    if (!pieces || pieces->length <= 0)
        return false;
    // Rounded up: 45 bytes make 3 entries.
    hashes.resize(static_cast<size_t>(PieceCountOfBytes(pieces->length)));
    const auto* bytes = reinterpret_cast<const uint8_t*>(pieces->bytes);
    for (size_t i = 0; i < hashes.size(); ++i) {
        const size_t offset = i * size_t{kPieceHashSize};
        // For 45 bytes and i = 2: offset 40, count min(20, 5) = 5, so five bytes are copied over a
        // zeroed hash.
        const size_t count = std::min<size_t>(size_t{kPieceHashSize}, static_cast<size_t>(pieces->length) - offset);
        // A short last group is zero-filled rather than read past the end of the string.
        hashes[i].fill(0);
        std::copy_n(bytes + offset, count, hashes[i].begin());
    }
    return true;
}

int32_t CTorrent::GetPieceCount() const
{
    return PieceCountIn(TreeValue(&infoDict));
}

int64_t CTorrent::GetTotalLength() const
{
    const TreeValue info(&infoDict);
    // The lambda runs only when "length" is not an integer.
    return TotalLengthOf(info, [info] {
        // The sum over what GetFileEntries gives, without building the paths.
        int64_t total = 0;
        bool wellFormed = true;
        info.Lookup("files").ForEachItem([&](TreeValue element) {
            int64_t length = 0;
            wellFormed = wellFormed && ReadFileEntry(element, length, nullptr);
            // AddLength holds the sum at INT64_MAX instead of wrapping; any rejected element turns
            // the whole result to 0 through wellFormed.
            total = AddLength(total, length);
        });
        return wellFormed ? total : int64_t{0};  // all or nothing: no entries, so nothing to sum
    });
}

void CTorrent::GetFileEntries(std::vector<FileEntry>& entries) const
{
    entries.clear();
    const int32_t count = VisitFileEntries(
        &entries, [](void* context, int32_t position, int32_t entryCount, int64_t length, std::string_view path) {
            auto& list = *static_cast<std::vector<FileEntry>*>(context);
            // Every call passes the same count, so only the first reserve grows the list.
            list.reserve(static_cast<size_t>(entryCount));
            list.push_back({ByteString(path), length, position});
        });
    // A malformed element makes VisitFileEntries give -1 after some entries may have been pushed;
    // clearing keeps the list all or nothing.
    if (count < 0)
        entries.clear();
}

template <typename Value>
int32_t VisitFileEntriesIn(Value info, void* context, FileEntryVisit visit)
{
    // Two passes over "files": the first counts its elements so each visit can be told the total,
    // the second reads them.
    const Value files = info.Lookup("files");
    int32_t count = 0;
    files.ForEachItem([&count](Value) { ++count; });
    int32_t position = 0;
    ByteString path;
    files.ForEachItem([&](Value element) {
        int64_t length = 0;
        path.clear();
        // position doubles as a failure flag: once -1, later elements are skipped. For [good, bad,
        // good] the visitor runs once (position 0, count 3) and the result is -1.
        if (position < 0 || !ReadFileEntry(element, length, &path)) {
            position = -1;
            return;
        }
        // The view points into the reused buffer and lasts only for this call, so a visitor that
        // keeps the path copies it.
        visit(context, position++, count, length, path);
    });
    return position < 0 ? -1 : count;
}

template int32_t VisitFileEntriesIn(TreeValue info, void* context, FileEntryVisit visit);
template int32_t VisitFileEntriesIn(FlatValue info, void* context, FileEntryVisit visit);

int32_t CTorrent::VisitFileEntries(void* context, FileEntryVisit visit) const
{
    return VisitFileEntriesIn(TreeValue(&infoDict), context, visit);
}

bool CTorrent::GetFiles(std::vector<int64_t>& lengths, std::vector<ByteString>& paths) const
{
    lengths.clear();
    paths.clear();
    std::vector<FileEntry> entries;
    GetFileEntries(entries);
    lengths.reserve(entries.size());
    paths.reserve(entries.size());
    for (FileEntry& entry : entries) {
        lengths.push_back(entry.length);
        paths.push_back(std::move(entry.path));
    }
    // Moving the paths out leaves the size of entries unchanged, so this still tells whether any
    // entry was made.
    return !entries.empty();
}

std::optional<int32_t> CTorrent::CreationSeconds(std::optional<int32_t> absent) const
{
    return CreationSecondsIn(TreeValue(&root), absent);
}

BrokenDownTime CTorrent::GetCreationDate() const
{
    // With the default `absent` of 0, a torrent without "creation date" gives second 0 since 1970
    // UTC, which has a day of month; only a negative count gives the all-zero value.
    return BrokenDownTimeOf(CreationSeconds());
}

BrokenDownTime BrokenDownTimeOf(std::optional<int32_t> seconds)
{
    BrokenDownTime result;
    if (!seconds)
        return result;
    const std::time_t time = *seconds;
    std::tm local{};
    // localtime_r fills the caller's std::tm; when it fails the all-zero result is returned.
    if (!localtime_r(&time, &local))
        return result;
    result.second = local.tm_sec;
    result.minute = local.tm_min;
    result.hour = local.tm_hour;
    result.dayOfMonth = local.tm_mday;
    result.month = local.tm_mon;
    result.yearsSince1900 = local.tm_year;
    result.dayOfWeek = local.tm_wday;
    result.dayOfYear = local.tm_yday;
    result.daylightSaving = local.tm_isdst;
    return result;
}

bool IsPrivate(const CTorrent& torrent)
{
    // Only the integer 1 counts: a text "1" or an integer 2 is not private.
    return IsPrivateInfo(TreeValue(&torrent.infoDict));
}
