#include "bencode/atom_arena.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// The first block is small, as most documents are; each further one twice the one before.
constexpr size_t kFirstBlockSize = 16 * 1024;
constexpr size_t kMaxBlockSize = 16 * 1024 * 1024;
// Every part of a value tree (values, map nodes, pointer arrays) needs 8 at most.
constexpr size_t kAlignment = kTreeAlignment;

thread_local AtomArena* currentArena = nullptr;

// One block of the first size is kept per thread for the next document, so that converting
// many files does not touch fresh pages for every one.
thread_local void* spareFirstBlock = nullptr;

struct SpareRelease {
    ~SpareRelease() { ::operator delete(spareFirstBlock); }
};
thread_local SpareRelease spareRelease;

}  // namespace

struct AtomArena::Block {
    Block* previous;
    size_t size;  // bytes of the whole block, this header included
};

namespace {

// The header of each block, rounded up so that the space after it stays aligned.
constexpr size_t kBlockHeaderSize = (sizeof(AtomArena::Block) + kAlignment - 1) & ~(kAlignment - 1);

}  // namespace

AtomArena::~AtomArena()
{
    while (blocks_) {
        Block* previous = blocks_->previous;
        if (blocks_->size == kFirstBlockSize && !spareFirstBlock) {
            (void)&spareRelease;  // makes sure the thread releases the spare when it ends
            spareFirstBlock = blocks_;
        } else {
            ::operator delete(blocks_);
        }
        blocks_ = previous;
    }
}

void* AtomArena::Allocate(size_t size)
{
    size = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (static_cast<size_t>(end_ - next_) < size) {
        const size_t wanted = size + kBlockHeaderSize;
        size_t blockSize = blocks_ ? std::min(blocks_->size * 2, kMaxBlockSize) : kFirstBlockSize;
        blockSize = std::max(blockSize, wanted);
        void* memory = nullptr;
        if (blockSize == kFirstBlockSize && spareFirstBlock)
            memory = std::exchange(spareFirstBlock, nullptr);
        else
            memory = ::operator new(blockSize);
        auto* block = static_cast<Block*>(memory);
        block->previous = blocks_;
        block->size = blockSize;
        blocks_ = block;
        next_ = static_cast<char*>(memory) + kBlockHeaderSize;
        end_ = static_cast<char*>(memory) + blockSize;
    }
    void* result = next_;
    next_ += size;
    return result;
}

void AtomArena::Swap(AtomArena& other) noexcept
{
    std::swap(blocks_, other.blocks_);
    std::swap(next_, other.next_);
    std::swap(end_, other.end_);
}

ArenaScope::ArenaScope(AtomArena& arena) : previous_(currentArena)
{
    currentArena = &arena;
}
ArenaScope::~ArenaScope()
{
    currentArena = previous_;
}

namespace {

// Each block is preceded by a tag that says where its memory came from.
constexpr size_t kOriginTagSize = kTreeAlignment;
constexpr uintptr_t kFromHeap = 0;
constexpr uintptr_t kFromArena = 1;

}  // namespace

void* AllocateTreeMemory(size_t size)
{
    AtomArena* arena = currentArena;
    auto* block =
        static_cast<char*>(arena ? arena->Allocate(size + kOriginTagSize) : ::operator new(size + kOriginTagSize));
    *reinterpret_cast<uintptr_t*>(block) = arena ? kFromArena : kFromHeap;
    return block + kOriginTagSize;
}

void ReleaseTreeMemory(void* memory) noexcept
{
    if (!memory)
        return;
    char* block = static_cast<char*>(memory) - kOriginTagSize;
    if (*reinterpret_cast<uintptr_t*>(block) == kFromHeap)
        ::operator delete(block);
}
