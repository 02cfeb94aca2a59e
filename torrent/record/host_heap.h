#pragma once
// The shared heap: every record, text and array that the library hands to its host is
// allocated through services the host registers before the first call, so that the host
// releases them with its own heap.

#include <cstddef>

enum class HostElementKind {
    Int64,      // signed 64-bit integers
    OwnedText,  // Text references, each owned by the array
};

struct HostHeap {
    // Never returns null outside a conversion: a host that runs out of memory then ends the
    // process. Inside one (HostHeapConversion on this thread) it may answer null, and the
    // library fails that one file with out-of-memory.
    void* (*allocate)(size_t byteCount);
    // Never given null.
    void (*release)(void* block);
    // Releases an array block; for HostElementKind::OwnedText it first releases every element text.
    void (*releaseArray)(HostElementKind kind, void* arrayBlock);
};

// Registers the host's services; call before any TorrentFileInfo operation.
void RegisterHostHeap(const HostHeap& heap);
const HostHeap& RegisteredHostHeap();

// The application's heap: malloc/free; on exhaustion null inside a conversion, otherwise a
// message on stderr and exit.
const HostHeap& ProcessHostHeap();

// While one lives on a thread, that thread is converting one file: the texts and arrays of its
// record come from the host heap, and when one cannot be had, that file fails with
// out-of-memory instead of the process ending. The loaders open one around each file; they
// nest.
class HostHeapConversion {
public:
    HostHeapConversion() noexcept;
    ~HostHeapConversion();
    HostHeapConversion(const HostHeapConversion&) = delete;
    HostHeapConversion& operator=(const HostHeapConversion&) = delete;
};
// True while a HostHeapConversion lives on this thread.
[[nodiscard]] bool InHostHeapConversion() noexcept;

// A block of `byteCount` bytes from the registered heap for the library's records, texts and
// arrays: std::bad_alloc when the heap answers null.
[[nodiscard]] void* AllocateHostBlock(size_t byteCount);
