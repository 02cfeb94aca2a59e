#pragma once
// The command line's diagnostic lines on standard error: "btmagnet-cli: PATH: reason", written in
// one place so that every path in them is shown the same way.

#include <string>
#include <string_view>

// "btmagnet-cli: PATH: reason\n".
[[nodiscard]] std::string DiagnosticLine(std::string_view path, std::string_view reason);

// The line for a folder the walk cannot open or list: "cannot read folder: " and the system's
// reason for `error` (an errno). The folder is named without the "/" the walk ends it with.
[[nodiscard]] std::string UnreadableFolderLine(std::string_view folder, int error);
