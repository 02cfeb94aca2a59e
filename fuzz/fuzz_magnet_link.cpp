// Both magnet links of fuzzed files: whatever the bytes, the short link is one of its three
// forms, the full link starts with it and holds only URI characters, the name comes out as
// well-formed UTF-8, every block of the host heap is released exactly once, and a file that
// was not truncated loads the same with a byte more. The input also goes straight through the
// GB18030 decoder. It reaches the library through a memory file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/memory_file.h"
#include "tests/support/counting_heap.h"
#include "text/code_page.h"
#include "text/utf8.h"
#include "torrent/links/magnet_link.h"
#include "torrent/record/record_with_links.h"

namespace {

bool IsLowerHex(std::string_view text)
{
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void CheckShortLink(std::string_view link)
{
    constexpr std::string_view btmh = "magnet:?xt=urn:btmh:1220";
    if (link.starts_with(btmh)) {
        Check(link.size() == btmh.size() + 64 && IsLowerHex(link.substr(btmh.size())));
        return;
    }
    Check(link.starts_with(kBtihPrefix));
    Check(link.size() == kBtihPrefix.size() || link.size() == kBtihPrefix.size() + 40);
    Check(IsLowerHex(link.substr(kBtihPrefix.size())));
}

// Unreserved characters, the escapes, and the separators the link itself writes.
void CheckFullLink(std::string_view full, std::string_view link)
{
    Check(full.starts_with(link));
    for (size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == ':' || c == '?' || c == '=' || c == '&';
        if (c == '%') {
            Check(i + 2 < full.size());
            Check(std::string_view("0123456789ABCDEF").find(full[i + 1]) != std::string_view::npos);
            Check(std::string_view("0123456789ABCDEF").find(full[i + 2]) != std::string_view::npos);
            i += 2;
            continue;
        }
        Check(plain);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check(IsValidUtf8(Gb18030ToUtf8(bytes)));

    const MemoryFile& input = InputFile(data, size);
    const std::string& path = input.path;

    InstallCountingHeap();
    TorrentLinks links;
    TorrentFileInfo* info = GetTorrentFileInfoWithLinks(path.c_str(), links);
    CheckShortLink(links.link);
    CheckFullLink(links.fullLink, links.link);
    FreeTorrentFileInfo(*info);
    RegisteredHostHeap().release(info);
    Check(CountingHeapBalanced());
    RemoveCountingHeap();

    CTorrent torrent;
    if (!torrent.LoadFile(path))
        return 0;
    Check(IsValidUtf8(NameAsUtf8(FactsOf(torrent))));
    const TorrentLinks again = LinksOf(torrent);
    Check(again.link == links.link && again.fullLink == links.fullLink);
    // A document that was not truncated ended before the end of its file: a byte more changes
    // nothing.
    if (!LastLoadOutcome().warnings.Has(LoadWarning::Truncated)) {
        Check(pwrite(input.fd, "x", 1, static_cast<off_t>(size)) == 1);
        CTorrent longer;
        Check(longer.LoadFile(path) && !LastLoadOutcome().warnings.Has(LoadWarning::Truncated));
        Check(LinksOf(longer).fullLink == links.fullLink);
    }
    return 0;
}
