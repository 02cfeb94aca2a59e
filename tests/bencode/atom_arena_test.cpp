// Values from an arena and from the heap in one tree: each goes back where it came from (the
// sanitizer build reports a block freed twice, freed wrongly or leaked).
#include "bencode/atom_arena.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bencode/atom.h"
#include "bencode/decoder.h"
#include "tests/bencode/round_trip.h"

namespace {

using bencode_test::Encoded;

TEST(AtomArena, ArenaAndHeapValuesMixInOneTree)
{
    AtomArena arena;
    std::unique_ptr<CAtomDicti> tree;
    auto heapList = std::make_unique<CAtomList>();
    {
        const ArenaScope scope(arena);
        const std::string bytes = "d1:ali1ei2ee1:b4:spame";
        tree.reset(static_cast<CAtomDicti*>(Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), 0)));
        ASSERT_TRUE(tree);
        heapList->Append(new CAtomLong(7));  // from the arena, in a list from the heap
    }
    // From the heap into the arena's tree: a new entry, a replaced value, list storage that
    // grows out of the arena.
    tree->Store("c", heapList.release());
    tree->Store("b", new CAtomString("eggs", 4));
    auto* list = static_cast<CAtomList*>(tree->Lookup("a"));
    for (int i = 0; i < 100; ++i)
        list->Append(new CAtomLong(i));
    EXPECT_EQ(Encoded(*tree).substr(0, 12), "d1:ali1ei2ei");
    EXPECT_EQ(CAtomDicti(*tree).BencodedSize(), tree->BencodedSize());  // a copy is all heap
    tree.reset();                                                       // every value goes before the arena does
}

TEST(AtomArena, LargeValuesGetBlocksOfTheirOwn)
{
    AtomArena outer;
    AtomArena inner;
    const ArenaScope outerScope(outer);
    {
        const ArenaScope innerScope(inner);
        // Larger than any block so far.
        void* big = inner.Allocate(64 * 1024 * 1024);
        ASSERT_NE(big, nullptr);
        static_cast<char*>(big)[64 * 1024 * 1024 - 1] = 1;
    }
    AtomArena moved;
    moved.Swap(inner);  // the blocks go with the swap and are released once
}

}  // namespace
