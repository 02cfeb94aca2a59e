/*
 * Decides whether a tracker URL carries a personal key. HasTrackerCredentials splits the URL at
 * its first '?'. It hands the query, cut at '#', to QueryHasKey and the part before the '?' to
 * HasKeySegment, and either match is enough. The helpers hold no state.
 */
#include "torrent/load/tracker_credentials.h"

#include <algorithm>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Splits the query on '&' and ';' and compares only the text before '=', whole and in any case:
// "a=1;PassKey=x" matches, "passkeys=x" does not. An empty query matches nothing.
bool QueryHasKey(std::string_view query)
{
    static constexpr std::string_view kKeys[] = {"passkey", "authkey", "pid", "uid", "secure", "torrent_pass", "key"};
    while (!query.empty()) {
        const size_t end = query.find_first_of("&;");
        const std::string_view parameter = query.substr(0, end);
        const std::string_view key = parameter.substr(0, parameter.find('='));
        for (const std::string_view wanted : kKeys)
            if (EqualsNoCase(key, wanted))
                return true;
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return false;
}

// A path segment of 32 hex digits right before "/announce": the personal key of many private
// trackers (unless it is all zeros).
bool HasKeySegment(std::string_view path)
{
    for (size_t at = path.find("/announce"); at != std::string_view::npos; at = path.find("/announce", at + 1)) {
        // Finds the slash that opens the segment before this "/announce"; when "/announce" is at 0
        // there is no such segment. For "/u/0123456789abcdef0123456789abcdef/announce" the slashes
        // are at 2 and 35, giving a 32-character segment.
        const size_t start = path.rfind('/', at == 0 ? 0 : at - 1);
        if (start == std::string_view::npos || at == 0)
            continue;
        const std::string_view segment = path.substr(start + 1, at - start - 1);
        // All zeros is the placeholder some public trackers put there: no one's key.
        if (segment.size() == 32 && std::all_of(segment.begin(), segment.end(), IsHexDigit) &&
            segment.find_first_not_of('0') != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace

bool HasTrackerCredentials(std::string_view url)
{
    const size_t question = url.find('?');
    const std::string_view query = question == std::string_view::npos ? std::string_view() : url.substr(question + 1);
    const std::string_view beforeQuery = url.substr(0, question);
    return QueryHasKey(query.substr(0, query.find('#'))) || HasKeySegment(beforeQuery);
}
