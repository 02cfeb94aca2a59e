/*
 * Builds the lines written on standard error. Each goes through DiagnosticLine, which puts the
 * program's name first and quotes the path with ShellQuoted. The folder lines first drop the "/" a
 * walk ends a folder with.
 */
#include "cli/diagnostic.h"

#include <cstring>

#include "text/shell_quote.h"

std::string DiagnosticLine(std::string_view path, std::string_view message)
{
    std::string line = "btmagnet-cli: ";
    line += ShellQuoted(path);
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

std::string QuotedArgument(std::string_view value)
{
    std::string quoted = ShellQuoted(value);
    // A result that does not already start with a quote is wrapped: abc gives 'abc', and an empty
    // value gives ''.
    if (quoted.empty() || (quoted[0] != '\'' && quoted[0] != '"'))
        quoted = '\'' + quoted + '\'';
    return quoted;
}

namespace {

// A folder as the walk gives it, without the "/" it ends in; the root "/" keeps its one.
std::string_view FolderName(std::string_view folder)
{
    // The size check keeps the root whole: "/" stays "/", while "/home/" becomes "/home".
    if (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    return folder;
}

}  // namespace

std::string UnreadableFolderLine(std::string_view folder, int error)
{
    return DiagnosticLine(FolderName(folder), std::string("cannot read folder: ") + std::strerror(error));
}

std::string KernelFolderLine(std::string_view folder)
{
    return DiagnosticLine(FolderName(folder), "note: a kernel file system, not searched");
}
