// How long the tool takes to end after the window system's close request during a batch: the
// tool runs on its own Xvfb, started with a heavy file a thousand times as its paths (a batch
// of minutes, a file of a few hundred milliseconds always in hand); the close is the ICCCM
// WM_DELETE_WINDOW a desktop's close button sends. Prints the median and the longest delay
// from the request to the process's end, and every exit code.
//
//   build/release/bench/bench_close [rounds] [heavy-integers]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/x_session.h"
#include "tests/walk/temp_tree.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const size_t integers = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2'000'000;
    TempTree tree;
    tree.File("heavy.torrent", HeavyTorrentBytes(integers));
    const std::vector<std::string> paths(1000, tree.Path("heavy.torrent"));

    std::vector<double> delays;
    std::string codes;
    for (int round = 0; round < rounds; ++round) {
        XSession session;
        if (!session.Ready()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        session.StartTool(BTMAGNET_EXECUTABLE, paths);
        const xcb_window_t window = session.WaitForMappedWindow(20'000);
        if (window == 0) {
            std::fprintf(stderr, "the tool showed no window\n");
            return 1;
        }
        const auto sent = std::chrono::steady_clock::now();
        session.SendClose(window);
        const int code = session.WaitForToolExit(60'000);
        delays.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        codes += std::to_string(code) + " ";
    }
    std::sort(delays.begin(), delays.end());
    std::printf("close during a batch, %d rounds: median %.1f ms, longest %.1f ms; exit codes %s\n", rounds,
                delays[delays.size() / 2], delays.back(), codes.c_str());
    return 0;
}
