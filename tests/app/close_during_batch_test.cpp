// The tool as a process on a real (virtual) X server: started with paths, it converts them at
// once as a batch; the window system's own close request during that batch ends it with exit
// code 0, without waiting for the batch or for the file in hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/x_session.h"
#include "tests/walk/temp_tree.h"

namespace {

TEST(CloseDuringBatch, TheWindowSystemsCloseEndsTheToolDuringABatch)
{
    TempTree tree;
    tree.File("heavy.torrent", HeavyTorrentBytes(2'000'000));
    // A batch that would take minutes: the same heavy file, a thousand times.
    const std::vector<std::string> paths(1000, tree.Path("heavy.torrent"));

    XSession session;
    ASSERT_TRUE(session.Ready()) << "Xvfb did not start: run scripts/setup.sh";
    session.StartTool(BTMAGNET_EXECUTABLE, paths);
    const xcb_window_t window = session.WaitForMappedWindow(20'000);
    ASSERT_NE(window, 0u) << "the tool ended, or showed no window, before the close";

    session.SendClose(window);
    // The guard only keeps a broken tool from hanging the test; the delay itself is measured
    // by bench/bench_close.
    EXPECT_EQ(session.WaitForToolExit(20'000), 0);
}

}  // namespace
