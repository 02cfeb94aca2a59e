#pragma once
// Storage for the values of one decoded document, released all at once with the document.
//
// Every CAtom is allocated through CAtom's own operator new. While an ArenaScope lives on a
// thread, the values that thread makes come from the scope's arena in large blocks; otherwise
// from the general heap. A value is still destroyed with delete as always: its destructor runs,
// and only the memory of a value from an arena stays until the arena goes. An arena must
// therefore outlive every value made in it.

#include <cstddef>

// The alignment of all memory for value trees: enough for pointers, 64-bit integers and the
// standard containers, and no more, so that small values pack densely.
inline constexpr size_t kTreeAlignment = 8;

class AtomArena {
public:
    AtomArena() = default;
    ~AtomArena();
    AtomArena(const AtomArena&) = delete;
    AtomArena& operator=(const AtomArena&) = delete;

    // `size` bytes aligned to kTreeAlignment; throws std::bad_alloc when no block can be had.
    void* Allocate(size_t size);
    // Exchanges the blocks of the two arenas (and so which values each must outlive).
    void Swap(AtomArena& other) noexcept;

    struct Block;

private:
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

// Memory for a part of a value tree (a value, a dictionary entry): from the current arena when
// there is one, else from the general heap; aligned to kTreeAlignment. Throws std::bad_alloc.
void* AllocateTreeMemory(size_t size);
// Gives back memory from AllocateTreeMemory: to the heap, or to nobody when it came from an
// arena (the arena releases it with all the rest).
void ReleaseTreeMemory(void* memory) noexcept;

// The allocator of the containers inside values: AllocateTreeMemory and ReleaseTreeMemory.
template <typename T>
struct TreeAllocator {
    using value_type = T;
    TreeAllocator() = default;
    template <typename U>
    TreeAllocator(const TreeAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        static_assert(alignof(T) <= kTreeAlignment);
        // T is a pointer in the lists' vectors: the size of the pointer is the one meant.
        return static_cast<T*>(AllocateTreeMemory(count * sizeof(T)));  // NOLINT(bugprone-sizeof-expression)
    }
    void deallocate(T* memory, size_t) noexcept { ReleaseTreeMemory(memory); }
    template <typename U>
    bool operator==(const TreeAllocator<U>&) const noexcept
    {
        return true;
    }
};
