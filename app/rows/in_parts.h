#pragma once
// InParts: work over the numbers 0..count split into parts done side by side, one a core (at
// most four), when there are enough numbers for a part to be worth a thread.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// How many parts InParts makes of `count` numbers: one more for each `perPart` numbers, up to
// the cores.
inline size_t PartsOf(size_t count, size_t perPart)
{
    const size_t cores = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    return std::min(cores, 1 + count / std::max<size_t>(perPart, 1));
}

// Calls `work(part, begin, end)` for each part of [0, count), in order of numbers, the first
// on this thread; returns once all are done.
template <typename Work>
void InParts(size_t count, size_t perPart, const Work& work)
{
    const size_t parts = PartsOf(count, perPart);
    const size_t size = count / parts + 1;
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < parts; ++part)
        helpers.emplace_back([&work, part, size, count] {
            work(part, std::min(count, part * size), std::min(count, (part + 1) * size));
        });
    work(size_t(0), size_t(0), std::min(count, size));
    for (std::thread& helper : helpers)
        helper.join();
}
