#pragma once
// The lines btmagnet-cli writes on standard error.

#include <string>
#include <string_view>

// "btmagnet-cli: PATH: message\n" with PATH quoted as a shell word (ShellQuoted): one line
// that cannot drive the terminal, whatever bytes the path holds.
[[nodiscard]] std::string DiagnosticLine(std::string_view path, std::string_view message);

// A value from the command line inside single quotes, as the GNU tools show it in an error
// ('abc'); one that needs more than that is quoted by ShellQuoted.
[[nodiscard]] std::string QuotedArgument(std::string_view value);

// The line for a folder the walk cannot open or list: "cannot read folder: " and the system's
// reason for `error` (an errno). The folder is named without the "/" the walk ends it with.
[[nodiscard]] std::string UnreadableFolderLine(std::string_view folder, int error);

// The note for a folder of a kernel file system (proc, sysfs...) that the walk does not enter.
[[nodiscard]] std::string KernelFolderLine(std::string_view folder);
