/*
 * Chooses which files a walk takes and the order in which it meets paths. Every comparison folds
 * ASCII lower case to upper, so '_' sorts after every letter, and WalkOrderLess applies
 * NameOrderLess one path component at a time.
 */
#include "walk/name_order.h"

#include <algorithm>

namespace {

// Upper case, as the listing order of the file systems this tool came from folds letters.
unsigned char FoldCase(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

bool NameOrderLess(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char fa = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char fb = FoldCase(static_cast<unsigned char>(b[i]));
        if (fa != fb)
            return fa < fb;
    }
    // When the folded letters are equal, the shorter name comes first: "ab" before "ABC".
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;  // same letters but for case: the bytes decide ("A" before "a")
}

namespace {

// Whether `name` ends in `upperSuffix`, ASCII letters in any case.
bool EndsInFolded(std::string_view name, std::string_view upperSuffix)
{
    // This guard keeps the substr below from starting before the name.
    if (name.size() < upperSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - upperSuffix.size());
    return std::equal(tail.begin(), tail.end(), upperSuffix.begin(), [](char c, char upper) {
        // Only the name is folded, so a suffix matches only when it is written in upper case.
        return FoldCase(static_cast<unsigned char>(c)) == static_cast<unsigned char>(upper);
    });
}

}  // namespace

bool IsTorrentFileName(std::string_view name)
{
    return EndsInFolded(name, ".TORRENT");
}

bool IsArchiveFileName(std::string_view name)
{
    // One match is enough: "x.tar.gz" ends in ".TAR.GZ", though it does not end in ".TAR".
    constexpr std::string_view kSuffixes[] = {".TAR",     ".TAR.GZ", ".TGZ",     ".TAR.BZ2", ".TBZ",    ".TBZ2",
                                              ".TAR.XZ",  ".TXZ",    ".TAR.ZST", ".TZST",    ".TAR.LZ", ".TAR.LZMA",
                                              ".TAR.LZ4", ".TAR.Z",  ".ZIP",     ".7Z",      ".CPIO",   ".RAR"};
    return std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                       [name](std::string_view suffix) { return EndsInFolded(name, suffix); });
}

bool IsTorrentOrArchiveFileName(std::string_view name)
{
    return IsTorrentFileName(name) || IsArchiveFileName(name);
}

bool WalkOrderLess(std::string_view a, std::string_view b)
{
    for (;;) {
        const size_t aEnd = a.find('/');
        const size_t bEnd = b.find('/');
        const std::string_view aPart = a.substr(0, aEnd);
        const std::string_view bPart = b.substr(0, bEnd);
        const bool aFile = aEnd == std::string_view::npos;
        const bool bFile = bEnd == std::string_view::npos;
        // For example, "x/a.torrent" against "x/sub/b.torrent": the shared "x" is stripped, then
        // the file "a.torrent" meets the folder "sub" and comes first.
        if (aFile != bFile)
            return aFile;  // a folder's own files first
        // Two files, or two different folders, are settled by name; an equal folder is stripped
        // from both paths and the loop goes on.
        if (aFile || aPart != bPart)
            return NameOrderLess(aPart, bPart);
        a.remove_prefix(aEnd + 1);
        b.remove_prefix(bEnd + 1);
    }
}
