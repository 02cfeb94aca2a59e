#pragma once
// Storage for the values of one decoded document, released all at once with the document.
//
// Every CAtom is allocated through CAtom's own operator new. While an ArenaScope lives on a
// thread, the values that thread makes come from the scope's arena in large blocks; otherwise
// from the general heap. A value is still destroyed with delete as always: its destructor runs,
// and only the memory of a value from an arena stays until the arena goes. An arena must
// therefore outlive every value made in it.

#include <cstddef>

class AtomArena {
public:
    AtomArena() = default;
    ~AtomArena();
    AtomArena(const AtomArena&) = delete;
    AtomArena& operator=(const AtomArena&) = delete;

    // `size` bytes aligned to 16; throws std::bad_alloc when no block can be had.
    void* Allocate(size_t size);
    // Exchanges the blocks of the two arenas (and so which values each must outlive).
    void Swap(AtomArena& other) noexcept;

private:
    struct Block;
    Block* blocks_ = nullptr;  // the newest first
    char* next_ = nullptr;     // free space in the newest block
    char* end_ = nullptr;
};

// Makes this thread's new values come from `arena` until the scope ends.
class ArenaScope {
public:
    explicit ArenaScope(AtomArena& arena);
    ~ArenaScope();
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    AtomArena* previous_;
};

// The arena of the innermost scope of this thread; null outside every scope.
AtomArena* CurrentAtomArena() noexcept;
