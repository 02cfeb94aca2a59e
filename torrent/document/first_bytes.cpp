/*
 * Checks a file's first bytes before the rest is decoded. An AppleDouble marker, a saved web page,
 * or any start other than "d" ends the load, and each refusal is written into the status with its
 * LoadFailure.
 */
#include "torrent/document/first_bytes.h"

#include "torrent/outcome/load_reasons.h"

namespace {

// Only the text's uppercase ASCII letters are folded, so the prefix must be given in lowercase.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// A saved web page: an optional UTF-8 byte-order mark and white space, then markup.
bool IsWebPage(std::string_view head)
{
    // The mark is stripped before the white space is skipped, so white space ahead of the mark is
    // not skipped.
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    const size_t start = head.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos)
        return false;
    head.remove_prefix(start);
    return StartsWithNoCase(head, "<!doctype") || StartsWithNoCase(head, "<html") || StartsWithNoCase(head, "<?xml");
}

bool Refuse(DecodeStatus& status, LoadFailure failure)
{
    status.error = DecodeError::Refused;
    status.refusal = static_cast<uint8_t>(failure);
    return false;
}

}  // namespace

bool AcceptTorrentFirstBytes(std::string_view head, DecodeStatus& status) noexcept
{
    if (head.starts_with(std::string_view("\x00\x05\x16\x07", 4)))
        return Refuse(status, LoadFailure::AppleDouble);
    if (IsWebPage(head))
        return Refuse(status, LoadFailure::HtmlPage);
    if (head.starts_with('d'))
        return true;
    // On empty input c is '\0', which falls through to "not bencode" at offset 0.
    const char c = head.empty() ? '\0' : head[0];
    // A list, an integer or a string may be good bencode; it is still no torrent.
    if (c == 'l' || c == 'i' || (c >= '0' && c <= '9'))
        return Refuse(status, LoadFailure::NotDictionary);
    status.error = DecodeError::NotBencode;
    status.offset = 0;
    return false;
}
