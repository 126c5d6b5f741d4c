/*
 * Exercises the runtime's block allocator: freed small blocks are handed out again, and blocks in
 * use never share an address. Each free passes the size the block was allocated with.
 */
#include "host/base/HostRuntime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

TEST(RuntimeAllocator, RecyclesBlocksOfTheSameSize)
{
    HostRuntime runtime;
    struct Case
    {
        std::size_t size;
    } cases[] = {{1}, {16}, {40}, {255}, {256}, {4096}};
    for (const Case& c : cases) {
        void* block = runtime.fastAlloc(c.size);
        ASSERT_NE(block, nullptr) << c.size;
        std::memset(block, 0xAB, c.size); // the whole block is usable
        runtime.fastFree(block, c.size);
        // Reuse is expected up to and including 256 bytes; for 4096 only allocation, writing and
        // freeing are exercised.
        if (c.size <= 256) {
            void* again = runtime.fastAlloc(c.size);
            EXPECT_EQ(again, block) << "a small block of size " << c.size << " is reused";
            runtime.fastFree(again, c.size);
        }
    }
    runtime.fastFree(nullptr, 16);
}

TEST(RuntimeAllocator, LiveBlocksAreDistinct)
{
    HostRuntime runtime;
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(runtime.fastAlloc(48));
    // The set drops repeated addresses, so the sizes match only if all 100 blocks, still unfreed
    // here, differ.
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (void* block : blocks)
        runtime.fastFree(block, 48);
}
