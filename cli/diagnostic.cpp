#include "cli/diagnostic.h"

#include <cstring>

std::string DiagnosticLine(std::string_view path, std::string_view reason)
{
    std::string line = "btmagnet-cli: ";
    line.append(path).append(": ").append(reason).push_back('\n');
    return line;
}

std::string UnreadableFolderLine(std::string_view folder, int error)
{
    if (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);  // the root "/" keeps its one
    return DiagnosticLine(folder, std::string("cannot read folder: ") + std::strerror(error));
}
