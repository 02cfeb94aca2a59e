#pragma once
// A host heap for tests and the fuzzer: it records every block it hands out and every
// release, so a test can prove that each block was released exactly once. Safe on any thread
// (a batch converts on its workers).

#include <cstddef>
#include <cstdint>

#include "torrent/record/host_heap.h"

struct CountingHeapReport {
    int64_t allocations = 0;     // blocks handed out
    int64_t live = 0;            // blocks handed out and not yet released
    int64_t badReleases = 0;     // releases of a block that is not live (twice, or never given)
    int64_t kindMismatches = 0;  // an array whose header or elements do not fit its kind
};

// Registers the counting heap in place of whatever was registered, with an empty record (blocks
// still live from an earlier install are forgotten, not freed: someone may still hold them).
void InstallCountingHeap();
// Registers the process heap again; every block still live stays counted as live.
void RemoveCountingHeap();
CountingHeapReport CountingHeapState();
// True when every block was released exactly once and nothing else was released.
bool CountingHeapBalanced();

// The counting heap for the life of the object, e.g. a test fixture's.
class CountingHeap final {
public:
    CountingHeap() { InstallCountingHeap(); }
    ~CountingHeap() { RemoveCountingHeap(); }
    CountingHeap(const CountingHeap&) = delete;
    CountingHeap& operator=(const CountingHeap&) = delete;

    // The blocks handed out and not yet released.
    static long Outstanding() { return static_cast<long>(CountingHeapState().live); }
};
