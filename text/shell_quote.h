#pragma once
// File names made safe to show on one line of a terminal and to paste into a shell.

#include <string>
#include <string_view>

// `bytes` as one shell word, quoted as `ls --quoting-style=shell-escape` quotes file names in a
// UTF-8 locale:
// - as it is when no byte is special to a shell (`a.torrent`, `中文.torrent`);
// - in double quotes when a single quote is its only reason for quoting (`"it's"`);
// - else in single quotes, a single quote inside as '\'' and every byte that is not part of a
//   printable UTF-8 character as an escape in $'...' (`'a'$'\n''b'`, `''$'\033''[1m'`,
//   `''$'\326\320'` for invalid UTF-8); the bidirectional controls (U+202A to U+202E, U+2066 to
//   U+2069) count as not printable.
// The result never holds a control character, so a diagnostic naming any file stays one line
// and cannot drive the terminal.
[[nodiscard]] std::string ShellQuoted(std::string_view bytes);

// Where WriteShellQuoted writes: `write(piece, context)` for each piece of the quoted text.
struct ShellQuoteWriter {
    void (*write)(std::string_view piece, void* context);
    void* context;
};
// ShellQuoted(bytes) handed to `write` a piece at a time, with no allocation: for a line written
// when memory has run out.
void WriteShellQuoted(std::string_view bytes, const ShellQuoteWriter& write);
