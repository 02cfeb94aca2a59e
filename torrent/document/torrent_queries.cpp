// CTorrent: the field queries on the loaded dictionaries.
#include "torrent/document/torrent.h"

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <limits>
#include <utility>

#include "torrent/document/total_length.h"
#include "torrent/document/typed_lookup.h"

namespace {

ByteString TextOf(const CAtomDicti& dict, const char* key)
{
    const CAtom* value = dict.Lookup(key);
    return value ? value->AsText() : ByteString();
}

int32_t Low32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

constexpr int32_t kPieceHashSize = 20;

int32_t PieceCountOf(int32_t byteCount)
{
    // In 64 bits: a length near INT32_MAX must not overflow while rounding up.
    return static_cast<int32_t>((int64_t{byteCount} + kPieceHashSize - 1) / kPieceHashSize);
}

// Checks one element of "files" and gives its length; false when it breaks a rule. With
// `path` given, also builds the path: a backslash before the text of each "path" element.
bool ReadFileEntry(const CAtom& element, int64_t& length, ByteString* path)
{
    if (!element.IsDicti())
        return false;
    const auto& dict = static_cast<const CAtomDicti&>(element);
    const CAtomLong* lengthValue = LookupInteger(dict, "length");
    if (!lengthValue || lengthValue->GetValue() < 0)
        return false;
    const CAtom* pathValue = dict.Lookup("path");
    if (!pathValue || !pathValue->IsList())
        return false;
    const auto& parts = static_cast<const CAtomList*>(pathValue)->Items();
    size_t pathLength = 0;
    for (const CAtom* part : parts) {
        if (!part->IsString())
            return false;
        pathLength += 1 + static_cast<size_t>(static_cast<const CAtomString*>(part)->length);
    }
    if (path) {
        // Built in place at its final size: each element's text (AsText) after a backslash.
        const size_t start = path->size();
        path->reserve(start + pathLength);
        for (const CAtom* part : parts) {
            const auto& text = static_cast<const CAtomString&>(*part);
            *path += '\\';
            path->append(text.bytes ? text.bytes : "", static_cast<size_t>(text.length));
        }
        ZeroBytesToSpaces(path->data() + start, path->size() - start);
    }
    length = lengthValue->GetValue();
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
    const CAtomLong* pieceLength = LookupInteger(infoDict, "piece length");
    return pieceLength ? Low32(pieceLength->GetValue()) : 0;
}

bool CTorrent::GetPieceHashes(std::vector<PieceHash>& hashes) const
{
    hashes.clear();
    const CAtomString* pieces = LookupString(infoDict, "pieces");
    if (!pieces || pieces->length <= 0)
        return false;
    hashes.resize(static_cast<size_t>(PieceCountOf(pieces->length)));
    const auto* bytes = reinterpret_cast<const uint8_t*>(pieces->bytes);
    for (size_t i = 0; i < hashes.size(); ++i) {
        const size_t offset = i * kPieceHashSize;
        const size_t count = std::min<size_t>(kPieceHashSize, static_cast<size_t>(pieces->length) - offset);
        // A short last group is zero-filled rather than read past the end of the string.
        hashes[i].fill(0);
        std::copy_n(bytes + offset, count, hashes[i].begin());
    }
    return true;
}

int32_t CTorrent::GetPieceCount() const
{
    const CAtomString* pieces = LookupString(infoDict, "pieces");
    return pieces && pieces->length > 0 ? PieceCountOf(pieces->length) : 0;
}

int64_t CTorrent::GetTotalLength() const
{
    return TotalLengthOf(infoDict, [this] {
        // The sum over what GetFileEntries gives, without building the paths.
        const CAtomList* files = LookupList(infoDict, "files");
        if (!files)
            return int64_t{0};
        int64_t total = 0;
        for (const CAtom* element : files->Items()) {
            int64_t length = 0;
            if (!ReadFileEntry(*element, length, nullptr))
                return int64_t{0};  // all or nothing: no entries, so nothing to sum
            total = AddLength(total, length);
        }
        return total;
    });
}

void CTorrent::GetFileEntries(std::vector<FileEntry>& entries) const
{
    entries.clear();
    const int32_t count = VisitFileEntries(
        &entries, [](void* context, int32_t position, int32_t entryCount, int64_t length, std::string_view path) {
            auto& list = *static_cast<std::vector<FileEntry>*>(context);
            list.reserve(static_cast<size_t>(entryCount));
            list.push_back({ByteString(path), length, position});
        });
    if (count < 0)
        entries.clear();
}

int32_t CTorrent::VisitFileEntries(void* context, void (*visit)(void* context, int32_t position, int32_t count,
                                                                int64_t length, std::string_view path)) const
{
    const CAtomList* files = LookupList(infoDict, "files");
    if (!files)
        return 0;
    const auto& items = files->Items();
    const auto count = static_cast<int32_t>(items.size());
    ByteString path;
    for (int32_t i = 0; i < count; ++i) {
        int64_t length = 0;
        path.clear();
        if (!ReadFileEntry(*items[static_cast<size_t>(i)], length, &path))
            return -1;
        visit(context, i, count, length, path);
    }
    return count;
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
    return !entries.empty();
}

std::optional<int32_t> CTorrent::CreationSeconds(std::optional<int32_t> absent) const
{
    const CAtomLong* creationDate = LookupInteger(root, "creation date");
    const std::optional<int32_t> seconds = creationDate ? Low32(creationDate->GetValue()) : absent;
    // The conversion this tool was made for has no local time before 1970; keep that.
    if (seconds && *seconds < 0)
        return std::nullopt;
    return seconds;
}

BrokenDownTime CTorrent::GetCreationDate() const
{
    BrokenDownTime result;
    const std::optional<int32_t> seconds = CreationSeconds();
    if (!seconds)
        return result;
    const std::time_t time = *seconds;
    std::tm local{};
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
    const CAtomLong* isPrivate = LookupInteger(torrent.infoDict, "private");
    return isPrivate && isPrivate->GetValue() == 1;
}
