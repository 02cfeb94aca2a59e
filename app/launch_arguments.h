#pragma once
// What btmagnet's command line asks before the window exists: help and version need no
// display, and "--" ends the options, Qt's own included.

#include <string>
#include <vector>

struct LaunchArguments {
    enum class Action { Window, Help, Version };
    Action action = Action::Window;
    // argv[0..qtArgc) go to QApplication, which takes its own options out of them; what it
    // leaves after argv[0] are paths.
    int qtArgc = 0;
    // The arguments after "--": paths, whatever they look like.
    std::vector<std::string> literalPaths;
};

[[nodiscard]] LaunchArguments ReadLaunchArguments(int argc, const char* const* argv);

// The text of `btmagnet --help`.
[[nodiscard]] std::string LaunchHelpText();
