#include "torrent/content_files.h"

#include <utility>

#include "text/utf8.h"
#include "torrent/torrent_version.h"
#include "torrent/total_length.h"
#include "torrent/typed_lookup.h"

namespace {

// The "attr" text of a file's dictionary; empty when there is none.
std::string_view AttributesOf(const CAtomDicti& file)
{
    const CAtomString* attr = LookupString(file, "attr");
    return attr ? BytesOf(*attr) : std::string_view();
}

bool HasAttribute(std::string_view attributes, char attribute)
{
    return attributes.find(attribute) != std::string_view::npos;
}

// The older padding files that predate the attribute go by their name.
constexpr std::string_view kPaddingName = "_____padding_file_";

// The parts of a "path" list when every element is a text; nothing otherwise.
std::optional<std::vector<std::string_view>> PartsOf(const CAtom* path)
{
    if (!path || !path->IsList())
        return std::nullopt;
    std::vector<std::string_view> parts;
    for (const CAtom* part : static_cast<const CAtomList*>(path)->Items()) {
        if (!part->IsString())
            return std::nullopt;
        parts.push_back(BytesOf(*static_cast<const CAtomString*>(part)));
    }
    return parts;
}

bool AllUtf8(const std::vector<std::string_view>& parts)
{
    for (const std::string_view part : parts)
        if (!IsValidUtf8(part))
            return false;
    return true;
}

// The text of `key`, or of its ".utf-8" twin when that is a well-formed, non-empty UTF-8 text.
std::string_view TextWithTwin(const CAtomDicti& dict, std::string_view key, std::string_view twin)
{
    if (const CAtomString* utf8 = LookupString(dict, twin); utf8 && utf8->length > 0 && IsValidUtf8(BytesOf(*utf8)))
        return BytesOf(*utf8);
    const CAtomString* text = LookupString(dict, key);
    return text ? BytesOf(*text) : std::string_view();
}

// Visits the v1 content files: `visit(entry, length)` with the entry's dictionary (the info
// dictionary itself for a single-file torrent). False when "files" breaks a rule (an element
// that is no dictionary, a length that is no integer or negative, a path that is no list of
// texts). Padding is passed over: an entry whose "attr" holds "p" (its path may be missing),
// one named "_____padding_file_..." (the older convention), and in a hybrid any under ".pad".
// A symbolic link ("attr" holds "l") has no bytes of its own: length 0, and it may give none.
template <typename Visit>
bool VisitV1Files(const CAtomDicti& info, bool hybrid, Visit visit)
{
    if (const CAtomLong* length = LookupInteger(info, "length")) {
        if (length->GetValue() < 0)
            return false;
        visit(info, length->GetValue());
        return true;
    }
    const CAtomList* files = LookupList(info, "files");
    if (!files)
        return true;
    for (const CAtom* element : files->Items()) {
        if (!element->IsDicti())
            return false;
        const auto& entry = static_cast<const CAtomDicti&>(*element);
        const CAtomLong* length = LookupInteger(entry, "length");
        const std::string_view attributes = AttributesOf(entry);
        if (HasAttribute(attributes, 'p')) {
            if (length && length->GetValue() < 0)
                return false;
            continue;
        }
        const bool link = HasAttribute(attributes, 'l');
        const CAtomList* path = LookupList(entry, "path");
        if ((!length && !link) || (length && length->GetValue() < 0) || !path)
            return false;
        for (const CAtom* part : path->Items())
            if (!part->IsString())
                return false;
        const auto& parts = path->Items();
        const bool padding =
            (!parts.empty() && BytesOf(*static_cast<const CAtomString*>(parts.back())).starts_with(kPaddingName)) ||
            (hybrid && !parts.empty() && BytesOf(*static_cast<const CAtomString*>(parts.front())) == ".pad");
        if (!padding)
            visit(entry, link || !length ? 0 : length->GetValue());
    }
    return true;
}

ContentFile V1File(const CAtomDicti& info, const CAtomDicti& entry, int64_t length)
{
    ContentFile file;
    file.length = length;
    if (&entry == &info) {
        const std::string_view name = TextWithTwin(info, "name", "name.utf-8");
        if (!name.empty())
            file.path.push_back(name);
        return file;
    }
    std::optional<std::vector<std::string_view>> parts = PartsOf(entry.Lookup("path.utf-8"));
    if (!parts || !AllUtf8(*parts))
        parts = PartsOf(entry.Lookup("path"));
    file.path = std::move(*parts);
    return file;
}

// Visits the leaves of the "file tree": `visit(path, fileDictionary, length)`, depth first with
// names in key order. Walked with a stack of its own, so a deep tree costs no call stack. False
// when a node is not a dictionary or a file's length is missing or negative.
template <typename Visit>
bool VisitTreeFiles(const CAtomDicti& tree, Visit visit)
{
    struct Level {
        const CAtomDicti* folder;
        CAtomDicti::Entries::const_iterator next;
    };
    std::vector<Level> stack{{&tree, tree.entries.begin()}};
    std::vector<std::string_view> path;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.folder->entries.end()) {
            stack.pop_back();
            if (!path.empty())
                path.pop_back();
            continue;
        }
        const auto& [name, value] = *level.next++;
        if (!value->IsDicti())
            return false;
        const auto& node = static_cast<const CAtomDicti&>(*value);
        if (!name.empty()) {
            path.push_back(name);
            stack.push_back({&node, node.entries.begin()});
            continue;
        }
        const CAtomLong* length = LookupInteger(node, "length");
        const std::string_view attributes = AttributesOf(node);
        const bool link = HasAttribute(attributes, 'l');
        if ((!length && !link) || (length && length->GetValue() < 0))
            return false;
        if (!HasAttribute(attributes, 'p'))
            visit(path, link || !length ? 0 : length->GetValue());
    }
    return true;
}

}  // namespace

std::optional<std::vector<ContentFile>> V1FilesOf(const CTorrent& torrent)
{
    const bool hybrid = VersionOf(torrent) == TorrentVersion::Hybrid;
    std::vector<ContentFile> files;
    const bool wellFormed = VisitV1Files(torrent.infoDict, hybrid, [&](const CAtomDicti& entry, int64_t length) {
        files.push_back(V1File(torrent.infoDict, entry, length));
    });
    if (!wellFormed)
        return std::nullopt;
    return files;
}

std::optional<std::vector<ContentFile>> FileTreeFilesOf(const CTorrent& torrent)
{
    const CAtomDicti* tree = LookupDicti(torrent.infoDict, "file tree");
    if (!tree)
        return std::nullopt;
    std::vector<ContentFile> files;
    if (!VisitTreeFiles(*tree, [&files](const std::vector<std::string_view>& path, int64_t length) {
            files.push_back({path, length});
        }))
        return std::nullopt;
    return files;
}

std::vector<ContentFile> ContentFilesOf(const CTorrent& torrent)
{
    std::optional<std::vector<ContentFile>> files =
        VersionOf(torrent) == TorrentVersion::V2Only ? FileTreeFilesOf(torrent) : V1FilesOf(torrent);
    return files ? std::move(*files) : std::vector<ContentFile>();
}

int64_t ContentLengthOf(const CTorrent& torrent)
{
    int64_t total = 0;
    const auto add = [&total](auto&&, int64_t length) { total = AddLength(total, length); };
    const TorrentVersion version = VersionOf(torrent);
    if (version == TorrentVersion::V2Only) {
        const CAtomDicti* tree = LookupDicti(torrent.infoDict, "file tree");
        return tree && VisitTreeFiles(*tree, add) ? total : 0;
    }
    return VisitV1Files(torrent.infoDict, version == TorrentVersion::Hybrid, add) ? total : 0;
}

int64_t PieceCountOf(const CTorrent& torrent)
{
    if (VersionOf(torrent) != TorrentVersion::V2Only)
        return torrent.GetPieceCount();
    const CAtomLong* pieceLength = LookupInteger(torrent.infoDict, "piece length");
    const CAtomDicti* tree = LookupDicti(torrent.infoDict, "file tree");
    if (!pieceLength || pieceLength->GetValue() <= 0 || !tree)
        return 0;
    const int64_t size = pieceLength->GetValue();
    int64_t pieces = 0;
    const bool wellFormed = VisitTreeFiles(*tree, [&pieces, size](auto&&, int64_t length) {
        pieces = AddLength(pieces, length / size + (length % size != 0 ? 1 : 0));
    });
    return wellFormed ? pieces : 0;
}

bool HasNegativeLength(const CTorrent& torrent)
{
    const CAtomDicti& info = torrent.infoDict;
    if (const CAtomLong* length = LookupInteger(info, "length"); length && length->GetValue() < 0)
        return true;
    if (const CAtomList* files = LookupList(info, "files")) {
        for (const CAtom* element : files->Items()) {
            const CAtomLong* length =
                element->IsDicti() ? LookupInteger(static_cast<const CAtomDicti&>(*element), "length") : nullptr;
            if (length && length->GetValue() < 0)
                return true;
        }
    }
    const CAtomDicti* tree = LookupDicti(info, "file tree");
    if (!tree)
        return false;
    // Any leaf with a negative length, wherever the walk would stop for another reason.
    std::vector<const CAtomDicti*> pending{tree};
    while (!pending.empty()) {
        const CAtomDicti* folder = pending.back();
        pending.pop_back();
        for (const auto& [name, value] : folder->entries) {
            if (!value->IsDicti())
                continue;
            const auto* node = static_cast<const CAtomDicti*>(value);
            if (!name.empty()) {
                pending.push_back(node);
            } else if (const CAtomLong* length = LookupInteger(*node, "length"); length && length->GetValue() < 0) {
                return true;
            }
        }
    }
    return false;
}
