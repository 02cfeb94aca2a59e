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
    if (quoted.empty() || (quoted[0] != '\'' && quoted[0] != '"'))
        quoted = '\'' + quoted + '\'';
    return quoted;
}

std::string UnreadableFolderLine(std::string_view folder, int error)
{
    if (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);  // the root "/" keeps its one
    return DiagnosticLine(folder, std::string("cannot read folder: ") + std::strerror(error));
}
