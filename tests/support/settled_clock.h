#pragma once
// The clock the tests judge files by: far ahead of the moment they make them, so that a file made
// and read at once is not "recently modified" (a test of that warning sets its own clock).

#include <ctime>

inline constexpr time_t kSettledNowSeconds = 4102444800;  // 2100-01-01T00:00:00Z
inline constexpr const char* kSettledNowText = "4102444800";

inline timespec SettledClock()
{
    return {kSettledNowSeconds, 0};
}
