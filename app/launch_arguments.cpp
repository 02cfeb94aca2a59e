/*
 * Scans argv once for "--help", "--version" and "--". Only the first of help or version counts,
 * because the action changes only while it is still Window. "--" stops the scan: Qt's count ends
 * there and the rest become literal paths, so "--help" after it is a path.
 */
#include "app/launch_arguments.h"

#include <string_view>

LaunchArguments ReadLaunchArguments(int argc, const char* const* argv)
{
    LaunchArguments arguments;
    // Without "--", every argument goes to Qt.
    arguments.qtArgc = argc;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            // For {btmagnet, -style, x, --, -f}, i is 3: Qt gets three arguments and literalPaths
            // is {"-f"}.
            arguments.qtArgc = i;
            arguments.literalPaths.assign(argv + i + 1, argv + argc);
            break;
        }
        if (argument == "--help" && arguments.action == LaunchArguments::Action::Window)
            arguments.action = LaunchArguments::Action::Help;
        else if (argument == "--version" && arguments.action == LaunchArguments::Action::Window)
            arguments.action = LaunchArguments::Action::Version;
    }
    return arguments;
}

std::string LaunchHelpText()
{
    return R"(Usage: btmagnet [OPTION]... [PATH]...
Turns .torrent files into magnet links, in a window.

With PATHs the window starts and converts them at once as one batch, in their
order: a folder is searched with all its subfolders for "*.torrent" files, an
archive (tar, zip, 7z... named as one) gives a row per "*.torrent" member shown
as ARCHIVE!/MEMBER, any other file is converted whatever its name.

  --help     show this help and exit
  --version  show the version and exit
  --         end of options: every argument after it is a PATH

Qt's own options (for example -platform or -style) are taken too.
btmagnet-cli converts without a window, for scripts; see btmagnet-cli --help.
)";
}
