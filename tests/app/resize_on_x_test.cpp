// The tool as a process on an X server without a window manager: a new size asked of the X
// server (as any client may) is honoured as a resize by the edges would be: the close box goes
// with the right edge, the lists take the width and the lower list the height; a size below
// 688 × 403 goes back to it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/app/x_session.h"

namespace {

constexpr long kWhite = 0xFFFFFF;
constexpr long kCaptionBlue = 0x3097CC;
constexpr long kWindowBack = 0xA0CDE0;
constexpr long kBlack = 0x000000;

// Polls `done` for up to five seconds.
bool Soon(const std::function<bool()>& done)
{
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST(ResizeOnX, TheWindowSystemsNewSizeMovesTheCloseBoxAndStretchesTheLists)
{
    XSession session;
    ASSERT_TRUE(session.Ready()) << "Xvfb did not start: run scripts/setup.sh";
    session.StartTool(BTMAGNET_EXECUTABLE, {});
    const xcb_window_t window = session.WaitForMappedWindow(20'000);
    ASSERT_NE(window, 0u) << "the tool showed no window";
    session.Configure(window, 0, 0, 688, 403);  // all of it on the 1024 × 768 screen
    ASSERT_TRUE(Soon([&] { return session.Pixel(window, 653, 20) == kWhite; })) << "the close box at rest";
    EXPECT_EQ(session.Pixel(window, 676, 300), kBlack);  // the lower list's right border
    EXPECT_EQ(session.Pixel(window, 677, 300), kWindowBack);

    session.Configure(window, 0, 0, 1000, 600);
    EXPECT_TRUE(Soon([&] { return session.Pixel(window, 965, 20) == kWhite; })) << "the close box at W - 35";
    EXPECT_EQ(session.Pixel(window, 994, 34), kWhite);
    EXPECT_EQ(session.Pixel(window, 653, 20), kCaptionBlue);
    struct Border {
        int x, y;
        long colour;
    };
    const Border borders[] = {
        {988, 150, kBlack}, {989, 150, kWindowBack},  // the upper list's right border, at W - 12
        {988, 400, kBlack}, {989, 400, kWindowBack},  // the lower list's
        {500, 572, kBlack}, {500, 573, kWindowBack},  // the lower list's bottom, at H - 28
        {100, 220, kBlack}, {100, 221, kWindowBack},  // the upper list kept its height
    };
    for (const Border& b : borders)
        EXPECT_TRUE(Soon([&] { return session.Pixel(window, b.x, b.y) == b.colour; }))
            << b.x << ", " << b.y << ": " << std::hex << session.Pixel(window, b.x, b.y);

    session.Configure(window, 0, 0, 400, 300);
    EXPECT_TRUE(Soon([&] { return session.Size(window) == std::pair<int, int>(688, 403); }))
        << session.Size(window).first << " x " << session.Size(window).second;
    EXPECT_TRUE(Soon([&] { return session.Pixel(window, 653, 20) == kWhite; }));
}

}  // namespace
