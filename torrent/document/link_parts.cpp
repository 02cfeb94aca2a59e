// Trackers and web seeds for the full magnet link.
#include "torrent/document/link_parts.h"

#include <algorithm>
#include <optional>

#include "torrent/document/typed_lookup.h"

namespace {

// The URL in `value` without the spaces, tabs and line breaks around it, when it is a text and
// something is left of it; peers trim them too, and an empty entry says nothing.
std::optional<std::string_view> UsableUrl(const CAtom* value)
{
    if (!value || !value->IsString())
        return std::nullopt;
    std::string_view url = BytesOf(*static_cast<const CAtomString*>(value));
    constexpr std::string_view kBlank = " \t\r\n";
    const size_t first = url.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return std::nullopt;
    url = url.substr(first, url.find_last_not_of(kBlank) - first + 1);
    return url;
}

// Appends the URL unless the list has it already. Lists here are a handful of entries long,
// so a linear search keeps the file order at no real cost.
void AppendOnce(std::string_view url, std::vector<ByteString>& list)
{
    if (std::find(list.begin(), list.end(), url) == list.end())
        list.emplace_back(url);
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
                if (const std::optional<std::string_view> url = UsableUrl(entry))
                    AppendOnce(*url, urls);
            }
        }
    }
    if (urls.empty()) {
        if (const std::optional<std::string_view> announce = UsableUrl(torrent.root.Lookup("announce")))
            urls.emplace_back(*announce);
    }
    return urls;
}

std::vector<ByteString> WebSeedsOf(const CTorrent& torrent)
{
    std::vector<ByteString> seeds;
    const CAtom* urlList = torrent.root.Lookup("url-list");
    if (const std::optional<std::string_view> single = UsableUrl(urlList)) {
        seeds.emplace_back(*single);
    } else if (urlList && urlList->IsList()) {
        for (const CAtom* entry : static_cast<const CAtomList*>(urlList)->Items()) {
            if (const std::optional<std::string_view> url = UsableUrl(entry))
                AppendOnce(*url, seeds);
        }
    }
    return seeds;
}
