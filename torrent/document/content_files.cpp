#include "torrent/document/content_files.h"

#include <algorithm>
#include <limits>
#include <new>

#include "bencode/flat_document.h"
#include "bencode/tree_value.h"
#include "text/utf8.h"
#include "torrent/document/total_length.h"
#include "torrent/document/value_queries.h"

namespace {

// The keys of a file's dictionary that the walk reads, each when it is of its kind, taken in one
// pass over the dictionary's few entries rather than a lookup each.
template <typename Value>
struct FileKeys {
    Value length;                 // when an integer
    std::string_view attributes;  // "attr"; empty when there is none
    Value path;                   // when a list
    Value pathUtf8;               // when a list
};

template <typename Value>
FileKeys<Value> KeysOf(Value file)
{
    FileKeys<Value> keys;
    file.ForEachEntry([&keys](std::string_view name, Value value) {
        if (name == "length" && value.IsInteger())
            keys.length = value;
        else if (name == "attr" && value.IsString())
            keys.attributes = value.Bytes();
        else if (name == "path" && value.IsList())
            keys.path = value;
        else if (name == "path.utf-8" && value.IsList())
            keys.pathUtf8 = value;
    });
    return keys;
}

bool HasAttribute(std::string_view attributes, char attribute)
{
    return attributes.find(attribute) != std::string_view::npos;
}

// The older padding files that predate the attribute go by their name.
constexpr std::string_view kPaddingName = "_____padding_file_";

// Whether every item of the list is a text, and its first and last items.
template <typename Value>
struct PathShape {
    bool allTexts = true;
    bool allUtf8 = true;  // every item a well-formed UTF-8 text
    bool empty = true;
    std::string_view first;
    std::string_view last;
};

template <typename Value>
PathShape<Value> ShapeOf(Value list, bool checkUtf8)
{
    PathShape<Value> shape;
    list.ForEachItem([&shape, checkUtf8](Value part) {
        shape.allTexts = shape.allTexts && part.IsString();
        if (checkUtf8)
            shape.allUtf8 = shape.allUtf8 && part.IsString() && IsValidUtf8(part.Bytes());
        shape.first = shape.empty ? part.Bytes() : shape.first;
        shape.last = part.Bytes();
        shape.empty = false;
    });
    return shape;
}

// The text of `key`, or of its ".utf-8" twin when that is a well-formed, non-empty UTF-8 text.
template <typename Value>
std::string_view TextWithTwin(Value dict, std::string_view key, std::string_view twin)
{
    if (const Value utf8 = dict.Lookup(twin); utf8.IsString() && !utf8.Bytes().empty() && IsValidUtf8(utf8.Bytes()))
        return utf8.Bytes();
    return dict.Lookup(key).Bytes();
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
template <typename Value>
bool AddV1Entry(const FileKeys<Value>& keys, bool hybrid, ContentFileTable* files, int64_t& total)
{
    if (HasAttribute(keys.attributes, 'p'))
        return true;
    const bool link = HasAttribute(keys.attributes, 'l');
    if ((!keys.length && !link) || !keys.path)
        return false;
    const PathShape<Value> shape = ShapeOf(keys.path, false);
    if (!shape.allTexts)
        return false;
    if (!shape.empty && (shape.last.starts_with(kPaddingName) || (hybrid && shape.first == ".pad")))
        return true;
    const int64_t length = link || !keys.length ? 0 : keys.length.Integer();
    if (!files) {
        total = AddLength(total, length);
        return true;
    }
    AddTableFile(*files, total, length);
    const bool utf8 = keys.pathUtf8 && ShapeOf(keys.pathUtf8, true).allUtf8;
    (utf8 ? keys.pathUtf8 : keys.path).ForEachItem([files](Value part) { files->AddPart(part.Bytes()); });
    return true;
}

// What the walk of the v1 files takes: nothing but their negative lengths (a v2-only torrent),
// their lengths, or their lengths and paths into the walk's table.
enum class V1Take : uint8_t { NegativeLengths, Lengths, Files };

// The v1 files: the one file of an integer "length", else the entries of "files". Every entry
// of "files" is looked at for a negative length, also past a malformed one and beside an
// integer "length"; the rest as `take` says. False when the list breaks a rule.
template <typename Value>
bool WalkV1Files(Value info, bool hybrid, V1Take take, ContentWalk& walk)
{
    bool wellFormed = true;
    const bool collect = take != V1Take::NegativeLengths;
    ContentFileTable* table = take == V1Take::Files ? &walk.files : nullptr;
    Value single = info.Lookup("length");
    single = single.IsInteger() ? single : Value();
    if (single && single.Integer() < 0) {
        walk.negativeLength = true;
        wellFormed = false;
    } else if (single && !table && collect) {
        walk.length = single.Integer();
    } else if (single && table) {
        AddTableFile(*table, walk.length, single.Integer());
        if (const std::string_view name = TextWithTwin(info, "name", "name.utf-8"); !name.empty())
            table->AddPart(name);
    }
    const Value files = info.Lookup("files");
    if (!files.IsList())
        return wellFormed;
    // Beside an integer "length" the list is not the content: only its negative lengths count.
    const bool listIsContent = !single;
    if (listIsContent && table) {
        size_t count = 0;
        files.ForEachItem([&count](Value) { ++count; });
        table->Reserve(count);
    }
    files.ForEachItem([&](Value element) {
        if (!element.IsDictionary()) {
            wellFormed = wellFormed && !listIsContent;
            return;
        }
        const FileKeys<Value> keys = KeysOf(element);
        if (keys.length && keys.length.Integer() < 0) {
            walk.negativeLength = true;
            wellFormed = wellFormed && !listIsContent;
        } else if (listIsContent && collect && wellFormed) {
            wellFormed = AddV1Entry(keys, hybrid, table, walk.length);
        }
    });
    return wellFormed;
}

// The leaves of a "file tree", depth first with names in key order, into `files` (when given),
// their lengths summed into `total`. Walked to its end, so that every negative length is seen.
// False when a node is not a dictionary or a file's length is missing or negative. The depth is
// bounded by the decoder's nesting bound.
template <typename Value>
class TreeWalk {
public:
    TreeWalk(ContentFileTable* files, int64_t& total, bool& negativeLength)
        : files_(files), total_(total), negativeLength_(negativeLength)
    {
    }

    bool Walk(Value folder)
    {
        folder.ForEachEntry([this](std::string_view name, Value node) {
            if (!node.IsDictionary()) {
                wellFormed_ = false;
                return;
            }
            if (!name.empty()) {
                path_.push_back(name);
                Walk(node);
                path_.pop_back();
                return;
            }
            AddLeaf(KeysOf(node));
        });
        return wellFormed_;
    }

private:
    void AddLeaf(const FileKeys<Value>& keys)
    {
        const bool link = HasAttribute(keys.attributes, 'l');
        const bool negative = keys.length && keys.length.Integer() < 0;
        negativeLength_ = negativeLength_ || negative;
        if ((!keys.length && !link) || negative)
            wellFormed_ = false;
        if (!wellFormed_ || !files_ || HasAttribute(keys.attributes, 'p'))
            return;
        AddTableFile(*files_, total_, link || !keys.length ? 0 : keys.length.Integer());
        for (const std::string_view part : path_)
            files_->AddPart(part);
    }

    ContentFileTable* files_;
    int64_t& total_;
    bool& negativeLength_;
    std::vector<std::string_view> path_;
    bool wellFormed_ = true;
};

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

template <typename Value>
ContentWalk WalkContentOf(Value info, TorrentVersion version, ContentFiles content)
{
    ContentWalk walk;
    const bool v2Only = version == TorrentVersion::V2Only;
    // A hybrid's halves are compared file by file: its table is made either way.
    const bool table = content == ContentFiles::Kept || version == TorrentVersion::Hybrid;
    const V1Take take = v2Only ? V1Take::NegativeLengths : (table ? V1Take::Files : V1Take::Lengths);
    const bool v1Formed = WalkV1Files(info, version == TorrentVersion::Hybrid, take, walk);
    const Value tree = info.Lookup("file tree");
    ContentFileTable treeFiles;
    int64_t treeLength = 0;
    const bool needTree = version != TorrentVersion::V1;
    const bool treeFormed =
        tree.IsDictionary() &&
        TreeWalk<Value>(needTree ? &treeFiles : nullptr, treeLength, walk.negativeLength).Walk(tree);
    if (v2Only) {
        walk.files = treeFormed ? std::move(treeFiles) : ContentFileTable();
        walk.length = treeFormed ? treeLength : 0;
        const Value pieceLength = info.Lookup("piece length");
        walk.pieceCount = pieceLength.Integer() > 0 ? PiecesOf(walk.files, pieceLength.Integer()) : 0;
    } else {
        if (!v1Formed) {
            walk.files = ContentFileTable();
            walk.length = 0;
        }
        if (version == TorrentVersion::Hybrid)
            walk.halvesDisagree = !v1Formed || !treeFormed || !SameFiles(walk.files, treeFiles);
        walk.pieceCount = PieceCountIn(info);
    }
    if (content == ContentFiles::LeftOut)
        walk.files = ContentFileTable();
    return walk;
}

template ContentWalk WalkContentOf(TreeValue info, TorrentVersion version, ContentFiles content);
template ContentWalk WalkContentOf(FlatValue info, TorrentVersion version, ContentFiles content);

ContentWalk WalkContent(const CTorrent& torrent, TorrentVersion version, ContentFiles content)
{
    return WalkContentOf(TreeValue(&torrent.infoDict), version, content);
}
