/*
 * Replaces the global operator new and delete so that a test can make one chosen allocation fail
 * and can count the blocks still live. FailAllocation arms a per-thread countdown, and each
 * allocation steps it through Armed. The allocation that brings it to zero gets null, which the
 * plain forms turn into std::bad_alloc, and it sets Failed. While an Exempt object lives, its
 * thread's allocations do not step the countdown. LiveBlocks counts blocks across all threads.
 */
#include "tests/torrent/failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because a block may be allocated on one thread and released on another.
std::atomic<int64_t> liveBlocks{0};
thread_local int64_t countdown = 0;  // allocations until the failing one; 0 when disarmed
thread_local bool failed = false;
// A depth rather than a flag, so nested Exempt objects restore it correctly.
thread_local int exemptions = 0;

bool Armed() noexcept
{
    // An exempt allocation leaves the countdown untouched. With FailAllocation(3), the third
    // counted allocation fails, and the countdown then stays at 0, which disarms it.
    if (exemptions == 0 && countdown > 0 && --countdown == 0) {
        failed = true;
        return true;
    }
    return false;
}

// Null for the armed allocation or when the system has no memory.
void* Allocate(std::size_t size) noexcept
{
    if (Armed())
        return nullptr;
    // malloc(0) may return null, which would be read as a failure, so at least one byte is asked
    // for.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block)
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Release(void* block) noexcept
{
    // Deleting null must not lower the live count.
    if (!block)
        return;
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

void* AllocateOrThrow(std::size_t size)
{
    void* block = Allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

}  // namespace

namespace failing_new {

void FailAllocation(int64_t number)
{
    countdown = number;
    // Clearing the flag makes Failed report only on this arming.
    failed = false;
}

bool Failed()
{
    return failed;
}

// Lets code that gets memory some other way take one step of the same countdown.
bool TakeAllocation() noexcept
{
    return Armed();
}

Exempt::Exempt()
{
    ++exemptions;
}
Exempt::~Exempt()
{
    --exemptions;
}

int64_t LiveBlocks()
{
    return liveBlocks.load();
}

}  // namespace failing_new

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* block) noexcept
{
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
