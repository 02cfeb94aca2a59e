// Trackers, web seeds and content length for the full magnet link.
#include "torrent/link_parts.h"

#include <algorithm>
#include <optional>

#include "torrent/torrent_version.h"
#include "torrent/total_length.h"
#include "torrent/typed_lookup.h"

namespace {

// The text of `value` when it is a non-empty string, else null: such entries are dropped.
const CAtomString* UsableText(const CAtom* value)
{
    if (!value || !value->IsString())
        return nullptr;
    const auto* text = static_cast<const CAtomString*>(value);
    return text->length > 0 ? text : nullptr;
}

// Appends the text unless the list has it already. Lists here are a handful of entries long,
// so a linear search keeps the file order at no real cost.
void AppendOnce(const CAtomString& text, std::vector<ByteString>& list)
{
    ByteString bytes(BytesOf(text));
    if (std::find(list.begin(), list.end(), bytes) == list.end())
        list.push_back(std::move(bytes));
}

// The sum of the lengths of a v2 "file tree": folders are dictionaries of names, and a file is
// the dictionary under the empty name, holding an integer "length". Walked with a stack of its
// own, so a hostile nesting cannot exhaust the call stack. Nothing when any part is malformed.
std::optional<int64_t> FileTreeLength(const CAtomDicti& info)
{
    const CAtomDicti* tree = LookupDicti(info, "file tree");
    if (!tree)
        return std::nullopt;
    std::vector<const CAtomDicti*> pending{tree};
    int64_t total = 0;
    while (!pending.empty()) {
        const CAtomDicti* folder = pending.back();
        pending.pop_back();
        for (const auto& [name, value] : folder->entries) {
            if (!value->IsDicti())
                return std::nullopt;
            const auto* dict = static_cast<const CAtomDicti*>(value);
            if (!name.empty()) {
                pending.push_back(dict);
                continue;
            }
            const CAtomLong* length = LookupInteger(*dict, "length");
            if (!length || length->GetValue() < 0)
                return std::nullopt;
            total = AddLength(total, length->GetValue());
        }
    }
    return total;
}

}  // namespace

std::vector<ByteString> TrackerUrlsOf(const CTorrent& torrent)
{
    std::vector<ByteString> urls;
    if (const CAtomList* announceList = LookupList(torrent.root, "announce-list")) {
        for (const CAtom* tier : announceList->Items()) {
            if (!tier->IsList())
                continue;
            for (const CAtom* entry : static_cast<const CAtomList*>(tier)->Items()) {
                if (const CAtomString* url = UsableText(entry))
                    AppendOnce(*url, urls);
            }
        }
    }
    if (urls.empty()) {
        if (const CAtomString* announce = UsableText(torrent.root.Lookup("announce")))
            urls.emplace_back(BytesOf(*announce));
    }
    return urls;
}

std::vector<ByteString> WebSeedsOf(const CTorrent& torrent)
{
    std::vector<ByteString> seeds;
    const CAtom* urlList = torrent.root.Lookup("url-list");
    if (const CAtomString* single = UsableText(urlList)) {
        seeds.emplace_back(BytesOf(*single));
    } else if (urlList && urlList->IsList()) {
        for (const CAtom* entry : static_cast<const CAtomList*>(urlList)->Items()) {
            if (const CAtomString* url = UsableText(entry))
                AppendOnce(*url, seeds);
        }
    }
    return seeds;
}

int64_t ContentLengthOf(const CTorrent& torrent, std::optional<int64_t> totalLength)
{
    if (VersionOf(torrent) != TorrentVersion::V1) {
        const std::optional<int64_t> treeLength = FileTreeLength(torrent.infoDict);
        if (treeLength && *treeLength > 0)
            return *treeLength;
    }
    return totalLength ? *totalLength : torrent.GetTotalLength();
}
