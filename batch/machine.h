#pragma once
// What the machine gives this process: cores to convert on and memory to convert in.

#include <cstdint>

// The cores this process may run on (its affinity mask), at least 1: the default number of
// threads of a batch, for the window and the command line alike.
[[nodiscard]] int AvailableCores();

// The bytes this process can still take before memory runs out: the least of the memory the
// system has available, what the address-space and data limits (ulimit -v, -d) leave, and what
// the process's memory control group leaves. UINT64_MAX when none of them is known.
[[nodiscard]] uint64_t AvailableMemory();

// Hands the memory that freed conversions left in the heap back to the system: one heavy file
// would otherwise keep an idle program at its peak size.
void ReturnFreedMemory();

// Under an address-space limit (ulimit -v), every thread's own heap would keep 64 MB of it in
// reserve whether used or not: then all threads share one heap, leaving the rest to the files.
// Call before the threads start; nothing changes without such a limit.
void ShareOneHeapUnderAddressLimit();

// Marks the upper halves of the vector registers unused on the calling thread. A new thread
// starts with its maker's registers: one made by the window's thread, where the drawing code
// leaves them in use, would otherwise run every SSE instruction of its conversions (the SHA-1,
// memcpy, malloc) with a merge into those halves, and convert about 10% slower. Nothing on
// a processor without AVX.
void ClearUpperVectorState();
