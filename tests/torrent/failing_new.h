#pragma once
// The global operator new of a test executable that links failing_new.cpp: it counts the
// blocks that are live and, when armed on a thread, makes one chosen allocation of that thread
// fail as the system's would (std::bad_alloc, or null for the nothrow forms).

#include <cstdint>

namespace failing_new {

// The `number`-th allocation of this thread from now on (1: the next one) fails; 0 disarms.
void FailAllocation(int64_t number);
// True once the armed allocation has failed.
bool Failed();
// For an allocator of the test's own (a host heap): counts one allocation of this thread as
// operator new does, and is true when it is the armed one, which must then fail.
bool TakeAllocation() noexcept;
// While one lives, allocations of this thread neither count towards nor become the armed one:
// for the host heap, whose allocations never fail.
class Exempt {
public:
    Exempt();
    ~Exempt();
    Exempt(const Exempt&) = delete;
    Exempt& operator=(const Exempt&) = delete;
};
// Blocks handed out by operator new and not yet deleted, over all threads.
int64_t LiveBlocks();

}  // namespace failing_new
