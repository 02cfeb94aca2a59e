// btmagnet's own arguments: read before Qt starts, so help and version need no display, and
// "--" hands every later argument over as a path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/launch_arguments.h"
#include "tests/cli/run_program.h"

namespace {

LaunchArguments Read(std::vector<const char*> argv)
{
    argv.insert(argv.begin(), "btmagnet");
    return ReadLaunchArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(LaunchArguments, HelpVersionAndTheEndOfOptions)
{
    using Action = LaunchArguments::Action;
    struct Case {
        std::vector<const char*> argv;
        Action action;
        int qtArgc;
        std::vector<std::string> literalPaths;
    };
    const Case cases[] = {
        {{}, Action::Window, 1, {}},
        {{"a.torrent", "-style", "fusion"}, Action::Window, 4, {}},
        {{"--help"}, Action::Help, 2, {}},
        {{"a.torrent", "--version"}, Action::Version, 3, {}},
        {{"--version", "--help"}, Action::Version, 3, {}},  // the first one asked
        {{"--"}, Action::Window, 1, {}},
        {{"a", "--", "--help", "-platform", "--"}, Action::Window, 2, {"--help", "-platform", "--"}},
        {{"--help", "--", "x"}, Action::Help, 2, {"x"}},
    };
    for (const Case& c : cases) {
        const LaunchArguments arguments = Read(c.argv);
        const std::string shown = c.argv.empty() ? "(none)" : c.argv[0];
        EXPECT_EQ(arguments.action, c.action) << shown;
        EXPECT_EQ(arguments.qtArgc, c.qtArgc) << shown;
        EXPECT_EQ(arguments.literalPaths, c.literalPaths) << shown;
    }
}

// The real program, with no display of any kind: Qt would abort before the window.
TEST(LaunchArguments, HelpAndVersionPrintWithoutADisplay)
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(variable);
    const ProgramResult help = RunProgram(BTMAGNET_EXECUTABLE, {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, LaunchHelpText());
    EXPECT_EQ(help.err, "");
    const ProgramResult version = RunProgram(BTMAGNET_EXECUTABLE, {"a.torrent", "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "btmagnet 0.1.0\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
