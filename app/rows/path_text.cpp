/*
 * Converts path bytes to UTF-8: valid UTF-8 passes whole, and otherwise each slash-separated piece
 * is converted on its own.
 */
#include "app/rows/path_text.h"

#include "text/utf8.h"

std::string PathAsUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);  // the usual path: valid UTF-8 throughout
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('/', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        text += TextAsUtf8(bytes.substr(start, end - start));
        // No slash follows the last piece, so the result has the same slashes as the input.
        if (end < bytes.size())
            text += '/';
        start = end + 1;
    }
    return text;
}
