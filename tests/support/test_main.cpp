// The main of every test program: GoogleTest's, with the settled clock for the files read.
#include <gtest/gtest.h>

#include "bencode/file_bytes.h"
#include "tests/support/settled_clock.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetFileBytesClockSeam(SettledClock);
    return RUN_ALL_TESTS();
}
