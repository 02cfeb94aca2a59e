// Trackers and web seeds for the full magnet link.
#include "torrent/document/link_parts.h"

#include <algorithm>
#include <optional>

#include "bencode/flat_document.h"
#include "bencode/tree_value.h"

namespace {

// The URL in `value` without the spaces, tabs and line breaks around it, when it is a text and
// something is left of it; peers trim them too, and an empty entry says nothing.
template <typename Value>
std::optional<std::string_view> UsableUrl(Value value)
{
    if (!value.IsString())
        return std::nullopt;
    std::string_view url = value.Bytes();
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

template <typename Value>
std::vector<ByteString> TrackerUrlsIn(Value root)
{
    std::vector<ByteString> urls;
    root.Lookup("announce-list").ForEachItem([&urls](Value tier) {
        tier.ForEachItem([&urls](Value entry) {
            if (const std::optional<std::string_view> url = UsableUrl(entry))
                AppendOnce(*url, urls);
        });
    });
    if (urls.empty()) {
        if (const std::optional<std::string_view> announce = UsableUrl(root.Lookup("announce")))
            urls.emplace_back(*announce);
    }
    return urls;
}

template <typename Value>
std::vector<ByteString> WebSeedsIn(Value root)
{
    std::vector<ByteString> seeds;
    const Value urlList = root.Lookup("url-list");
    if (const std::optional<std::string_view> single = UsableUrl(urlList)) {
        seeds.emplace_back(*single);
    } else {
        urlList.ForEachItem([&seeds](Value entry) {
            if (const std::optional<std::string_view> url = UsableUrl(entry))
                AppendOnce(*url, seeds);
        });
    }
    return seeds;
}

template std::vector<ByteString> TrackerUrlsIn(TreeValue root);
template std::vector<ByteString> TrackerUrlsIn(FlatValue root);
template std::vector<ByteString> WebSeedsIn(TreeValue root);
template std::vector<ByteString> WebSeedsIn(FlatValue root);

std::vector<ByteString> TrackerUrlsOf(const CTorrent& torrent)
{
    return TrackerUrlsIn(TreeValue(&torrent.root));
}

std::vector<ByteString> WebSeedsOf(const CTorrent& torrent)
{
    return WebSeedsIn(TreeValue(&torrent.root));
}
