// Shell quoting of file names for diagnostics.
#include "text/shell_quote.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "text/utf8.h"

namespace {

// glibc's character classes for UTF-8 whatever the process's locale, so that a name is quoted
// the same on every machine, as ls quotes it in a UTF-8 locale. Null when the C library lacks
// the C.UTF-8 locale.
locale_t Utf8Locale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

// The bidirectional embeddings, overrides and isolates: printable to glibc, yet they reorder
// what follows them on the line, so a name could show as another.
bool IsBidirectionalControl(char32_t codePoint)
{
    return (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

bool IsPrintable(char32_t codePoint)
{
    if (IsBidirectionalControl(codePoint))
        return false;
    if (const locale_t locale = Utf8Locale())
        return iswprint_l(static_cast<wint_t>(codePoint), locale) != 0;
    // Without the locale: everything but the C1 controls and the line and paragraph separators.
    return codePoint >= 0xA0 && codePoint != 0x2028 && codePoint != 0x2029;
}

// The bytes of a printable UTF-8 character at the start of `bytes`; 0 when they start none.
size_t PrintableCharacterSize(std::string_view bytes)
{
    const auto lead = static_cast<uint8_t>(bytes[0]);
    const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || size > bytes.size() || !IsValidUtf8(bytes.substr(0, size)))
        return 0;
    char32_t codePoint = lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i)
        codePoint = (codePoint << 6) | (static_cast<uint8_t>(bytes[i]) & 0x3F);
    return IsPrintable(codePoint) ? size : 0;
}

// One character of the name, as the quoting sees it.
struct Piece {
    std::string_view bytes;
    bool escaped = false;      // written inside $'...'
    bool special = false;      // the name must be quoted
    bool quoteCompat = false;  // may stand inside double quotes as it is
};

// The letter of a C escape, or 0 for a byte written in octal.
char EscapeLetter(char c)
{
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    case '\v':
        return 'v';
    default:
        return 0;
    }
}

// What an ASCII character at `index` of `name` asks of the quoting.
Piece AsciiPiece(std::string_view name, size_t index)
{
    const char c = name[index];
    Piece piece{name.substr(index, 1)};
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
        piece.escaped = true;
        return piece;
    }
    switch (c) {
    case '{':
    case '}':  // brace expansion, but only as a word of its own
        if (name.size() != 1)
            break;
        [[fallthrough]];
    case '#':
    case '~':  // a comment and the home folder, at the start of a word
        if (index != 0)
            break;
        [[fallthrough]];
    case ' ':
        piece.quoteCompat = true;
        [[fallthrough]];
    case '!':
    case '"':
    case '$':
    case '&':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case '^':
    case '`':
    case '|':
    case '?':
    case '\\':
        piece.special = true;
        break;
    case '\'':
        piece.special = true;
        piece.quoteCompat = true;
        break;
    default:  // letters, digits and the punctuation no shell minds
        piece.quoteCompat = true;
        break;
    }
    return piece;
}

// The piece of `name` that starts at `index`.
Piece PieceAt(std::string_view name, size_t index)
{
    if (static_cast<uint8_t>(name[index]) < 0x80)
        return AsciiPiece(name, index);
    if (const size_t size = PrintableCharacterSize(name.substr(index)))
        return {name.substr(index, size), false, false, true};
    return {name.substr(index, 1), true};  // one byte at a time, in octal
}

// Writes the escape of one byte: "\\n", or "\\ooo" in octal.
void WriteEscape(char c, const ShellQuoteWriter& write)
{
    char escape[4] = {'\\'};
    size_t size = 2;
    if (const char letter = EscapeLetter(c)) {
        escape[1] = letter;
    } else {
        const auto byte = static_cast<uint8_t>(c);
        escape[1] = static_cast<char>('0' + (byte >> 6));
        escape[2] = static_cast<char>('0' + ((byte >> 3) & 7));
        escape[3] = static_cast<char>('0' + (byte & 7));
        size = 4;
    }
    write.write({escape, size}, write.context);
}

}  // namespace

void WriteShellQuoted(std::string_view bytes, const ShellQuoteWriter& write)
{
    bool quote = bytes.empty();
    bool singleQuote = false;
    bool allQuoteCompat = true;
    for (size_t i = 0; i < bytes.size();) {
        const Piece piece = PieceAt(bytes, i);
        quote = quote || piece.special || piece.escaped;
        singleQuote = singleQuote || piece.bytes == "'";
        allQuoteCompat = allQuoteCompat && piece.quoteCompat;
        i += piece.bytes.size();
    }
    if (!quote) {
        write.write(bytes, write.context);
        return;
    }
    if (singleQuote && allQuoteCompat) {  // "it's" reads better than 'it'\''s'
        write.write("\"", write.context);
        write.write(bytes, write.context);
        write.write("\"", write.context);
        return;
    }
    write.write("'", write.context);
    bool inEscapes = false;  // inside $'...'
    for (size_t i = 0; i < bytes.size();) {
        const Piece piece = PieceAt(bytes, i);
        i += piece.bytes.size();
        if (piece.escaped) {
            if (!inEscapes)
                write.write("'$'", write.context);
            inEscapes = true;
            for (const char c : piece.bytes)
                WriteEscape(c, write);
            continue;
        }
        if (piece.bytes == "'") {
            write.write("'\\''", write.context);  // ends either quoting, a quoted quote, and opens '...' again
        } else {
            if (inEscapes)
                write.write("''", write.context);  // ends $'...' and opens '...' again
            write.write(piece.bytes, write.context);
        }
        inEscapes = false;
    }
    write.write("'", write.context);
}

std::string ShellQuoted(std::string_view bytes)
{
    std::string out;
    WriteShellQuoted(
        bytes,
        {[](std::string_view piece, void* context) { static_cast<std::string*>(context)->append(piece); }, &out});
    return out;
}
