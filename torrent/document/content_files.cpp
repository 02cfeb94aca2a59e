#include "torrent/document/content_files.h"

#include <algorithm>
#include <limits>
#include <new>

#include "text/utf8.h"
#include "torrent/document/total_length.h"
#include "torrent/document/typed_lookup.h"

namespace {

// The keys of a file's dictionary that the walk reads, each when it is of its kind, taken in one
// pass over the dictionary's few entries rather than a lookup each.
struct FileKeys {
    const CAtomLong* length = nullptr;
    std::string_view attributes;  // "attr"; empty when there is none
    const CAtomList* path = nullptr;
    const CAtomList* pathUtf8 = nullptr;
};

FileKeys KeysOf(const CAtomDicti& file)
{
    FileKeys keys;
    for (const auto& [key, value] : file.entries) {
        const std::string_view name = key;
        if (name == "length" && value->IsLong())
            keys.length = static_cast<const CAtomLong*>(value);
        else if (name == "attr" && value->IsString())
            keys.attributes = BytesOf(*static_cast<const CAtomString*>(value));
        else if (name == "path" && value->IsList())
            keys.path = static_cast<const CAtomList*>(value);
        else if (name == "path.utf-8" && value->IsList())
            keys.pathUtf8 = static_cast<const CAtomList*>(value);
    }
    return keys;
}

bool HasAttribute(std::string_view attributes, char attribute)
{
    return attributes.find(attribute) != std::string_view::npos;
}

// The older padding files that predate the attribute go by their name.
constexpr std::string_view kPaddingName = "_____padding_file_";

std::string_view PartText(const CAtom* part)
{
    return BytesOf(*static_cast<const CAtomString*>(part));
}

bool AllTexts(const CAtomList& list)
{
    return std::all_of(list.Items().begin(), list.Items().end(), [](const CAtom* part) { return part->IsString(); });
}

// A "path.utf-8" list to take instead of "path": every element a well-formed UTF-8 text.
bool UsableUtf8Path(const CAtomList* path)
{
    return path && std::all_of(path->Items().begin(), path->Items().end(),
                               [](const CAtom* part) { return part->IsString() && IsValidUtf8(PartText(part)); });
}

// The text of `key`, or of its ".utf-8" twin when that is a well-formed, non-empty UTF-8 text.
std::string_view TextWithTwin(const CAtomDicti& dict, std::string_view key, std::string_view twin)
{
    if (const CAtomString* utf8 = LookupString(dict, twin); utf8 && utf8->length > 0 && IsValidUtf8(BytesOf(*utf8)))
        return BytesOf(*utf8);
    const CAtomString* text = LookupString(dict, key);
    return text ? BytesOf(*text) : std::string_view();
}

void AddTableFile(ContentFileTable& files, int64_t& total, int64_t length)
{
    files.AddFile(length);
    total = AddLength(total, length);
}

// One entry of "files" whose length is not negative, into `files` (when given) unless it is
// padding, its length summed into `total`. False when it breaks a rule: a length that is no
// integer (but for a symbolic link), a path that is no list of texts. A padding entry (attr "p")
// may lack its path.
bool AddV1Entry(const FileKeys& keys, bool hybrid, ContentFileTable* files, int64_t& total)
{
    if (HasAttribute(keys.attributes, 'p'))
        return true;
    const bool link = HasAttribute(keys.attributes, 'l');
    if ((!keys.length && !link) || !keys.path || !AllTexts(*keys.path))
        return false;
    const auto& parts = keys.path->Items();
    if (!parts.empty() &&
        (PartText(parts.back()).starts_with(kPaddingName) || (hybrid && PartText(parts.front()) == ".pad")))
        return true;
    const int64_t length = link || !keys.length ? 0 : keys.length->GetValue();
    if (!files) {
        total = AddLength(total, length);
        return true;
    }
    AddTableFile(*files, total, length);
    for (const CAtom* part : (UsableUtf8Path(keys.pathUtf8) ? keys.pathUtf8 : keys.path)->Items())
        files->AddPart(PartText(part));
    return true;
}

// What the walk of the v1 files takes: nothing but their negative lengths (a v2-only torrent),
// their lengths, or their lengths and paths into the walk's table.
enum class V1Take : uint8_t { NegativeLengths, Lengths, Files };

// The v1 files: the one file of an integer "length", else the entries of "files". Every entry
// of "files" is looked at for a negative length, also past a malformed one and beside an
// integer "length"; the rest as `take` says. False when the list breaks a rule.
bool WalkV1Files(const CAtomDicti& info, bool hybrid, V1Take take, ContentWalk& walk)
{
    bool wellFormed = true;
    const bool collect = take != V1Take::NegativeLengths;
    ContentFileTable* table = take == V1Take::Files ? &walk.files : nullptr;
    const CAtomLong* single = LookupInteger(info, "length");
    if (single && single->GetValue() < 0) {
        walk.negativeLength = true;
        wellFormed = false;
    } else if (single && !table && collect) {
        walk.length = single->GetValue();
    } else if (single && table) {
        AddTableFile(*table, walk.length, single->GetValue());
        if (const std::string_view name = TextWithTwin(info, "name", "name.utf-8"); !name.empty())
            table->AddPart(name);
    }
    const CAtomList* files = LookupList(info, "files");
    if (!files)
        return wellFormed;
    // Beside an integer "length" the list is not the content: only its negative lengths count.
    const bool listIsContent = !single;
    if (listIsContent && table)
        table->Reserve(files->Items().size());
    for (const CAtom* element : files->Items()) {
        if (!element->IsDicti()) {
            wellFormed = wellFormed && !listIsContent;
            continue;
        }
        const FileKeys keys = KeysOf(static_cast<const CAtomDicti&>(*element));
        if (keys.length && keys.length->GetValue() < 0) {
            walk.negativeLength = true;
            wellFormed = wellFormed && !listIsContent;
        } else if (listIsContent && collect && wellFormed) {
            wellFormed = AddV1Entry(keys, hybrid, table, walk.length);
        }
    }
    return wellFormed;
}

// The leaves of a "file tree", depth first with names in key order, into `files` (when given),
// their lengths summed into `total`. Walked with a stack of its own, so a deep tree costs no
// call stack, and to its end, so that every negative length is seen. False when a node is not a
// dictionary or a file's length is missing or negative.
bool WalkTree(const CAtomDicti& tree, ContentFileTable* files, int64_t& total, bool& negativeLength)
{
    struct Level {
        const CAtomDicti* folder;
        CAtomDicti::Entries::const_iterator next;
    };
    std::vector<Level> stack{{&tree, tree.entries.begin()}};
    std::vector<std::string_view> path;
    bool wellFormed = true;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.folder->entries.end()) {
            stack.pop_back();
            if (!path.empty())
                path.pop_back();
            continue;
        }
        const auto& [name, value] = *level.next++;
        if (!value->IsDicti()) {
            wellFormed = false;
            continue;
        }
        const auto& node = static_cast<const CAtomDicti&>(*value);
        if (!name.empty()) {
            path.push_back(name);
            stack.push_back({&node, node.entries.begin()});
            continue;
        }
        const FileKeys keys = KeysOf(node);
        const bool link = HasAttribute(keys.attributes, 'l');
        if (keys.length && keys.length->GetValue() < 0)
            negativeLength = true;
        if ((!keys.length && !link) || (keys.length && keys.length->GetValue() < 0))
            wellFormed = false;
        if (!wellFormed || !files || HasAttribute(keys.attributes, 'p'))
            continue;
        AddTableFile(*files, total, link || !keys.length ? 0 : keys.length->GetValue());
        for (const std::string_view part : path)
            files->AddPart(part);
    }
    return wellFormed;
}

struct FileView {
    std::vector<std::string_view> path;
    int64_t length = 0;
};

// The files of a table sorted by path, then length.
std::vector<FileView> SortedViews(const ContentFileTable& table)
{
    std::vector<FileView> views;
    views.reserve(table.size());
    table.ForEachFile([&views](int64_t length, const std::vector<std::string_view>& parts) {
        views.push_back({parts, length});
    });
    std::sort(views.begin(), views.end(), [](const FileView& a, const FileView& b) {
        return a.path != b.path ? a.path < b.path : a.length < b.length;
    });
    return views;
}

bool SameFiles(const ContentFileTable& a, const ContentFileTable& b)
{
    const std::vector<FileView> left = SortedViews(a);
    const std::vector<FileView> right = SortedViews(b);
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const FileView& x, const FileView& y) { return x.path == y.path && x.length == y.length; });
}

int64_t PiecesOf(const ContentFileTable& files, int64_t pieceLength)
{
    int64_t pieces = 0;
    for (const int64_t length : files.lengths)
        pieces = AddLength(pieces, length / pieceLength + (length % pieceLength != 0 ? 1 : 0));
    return pieces;
}

}  // namespace

void ContentFileTable::Reserve(size_t fileCount)
{
    lengths.reserve(fileCount);
    partCounts.reserve(fileCount);
    partEnds.reserve(fileCount);
}

void ContentFileTable::AddFile(int64_t length)
{
    lengths.push_back(length);
    partCounts.push_back(0);
}

void ContentFileTable::AddPart(std::string_view part)
{
    // The parts come from one document of at most kMaxFileSize bytes.
    if (part.size() > std::numeric_limits<uint32_t>::max() - bytes.size())
        throw std::bad_alloc();
    bytes.append(part);
    partEnds.push_back(static_cast<uint32_t>(bytes.size()));
    ++partCounts.back();
}

ContentWalk WalkContent(const CTorrent& torrent, TorrentVersion version, ContentFiles content)
{
    ContentWalk walk;
    const CAtomDicti& info = torrent.infoDict;
    const bool v2Only = version == TorrentVersion::V2Only;
    // A hybrid's halves are compared file by file: its table is made either way.
    const bool table = content == ContentFiles::Kept || version == TorrentVersion::Hybrid;
    const V1Take take = v2Only ? V1Take::NegativeLengths : (table ? V1Take::Files : V1Take::Lengths);
    const bool v1Formed = WalkV1Files(info, version == TorrentVersion::Hybrid, take, walk);
    const CAtomDicti* tree = LookupDicti(info, "file tree");
    ContentFileTable treeFiles;
    int64_t treeLength = 0;
    const bool needTree = version != TorrentVersion::V1;
    const bool treeFormed = tree && WalkTree(*tree, needTree ? &treeFiles : nullptr, treeLength, walk.negativeLength);
    if (v2Only) {
        walk.files = treeFormed ? std::move(treeFiles) : ContentFileTable();
        walk.length = treeFormed ? treeLength : 0;
        const CAtomLong* pieceLength = LookupInteger(info, "piece length");
        walk.pieceCount =
            pieceLength && pieceLength->GetValue() > 0 ? PiecesOf(walk.files, pieceLength->GetValue()) : 0;
    } else {
        if (!v1Formed) {
            walk.files = ContentFileTable();
            walk.length = 0;
        }
        if (version == TorrentVersion::Hybrid)
            walk.halvesDisagree = !v1Formed || !treeFormed || !SameFiles(walk.files, treeFiles);
        walk.pieceCount = torrent.GetPieceCount();
    }
    if (content == ContentFiles::LeftOut)
        walk.files = ContentFileTable();
    return walk;
}
