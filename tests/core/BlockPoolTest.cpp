/*
 * Checks the block pool from three sides: which sizes share blocks, whether blocks are aligned and
 * writable over their full size, and whether freed memory is used again. Containers and pooled
 * objects are run twice, with heap requests counted in the second run. Several threads then fill
 * blocks with their own byte to reveal a block given out twice. A block is returned with the same
 * size and alignment it was requested with. The tests that depend on reuse are skipped when the
 * pool is switched off.
 */
#include "core/BlockPool.h"

#include "core/NArray.h"
#include "core/NHashMap.h"
#include "core/NRTTIBase.h"
#include "core/NTreeMap.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
bool IsAligned(const void* block, std::size_t align)
{
    return reinterpret_cast<uintptr_t>(block) % align == 0;
}

class Pooled : public NRTTIClass<NRTTIBase, "BlockPoolTestObject">
{
public:
    char mBytes[200] = {};
};
} // namespace

TEST(BlockPool, AFreedBlockIsHandedOutAgainForEverySizeOfItsSixteen)
{
    if (!BlocksArePooled())
        GTEST_SKIP() << "this build gives every block to the sanitizer's allocator";
    // Sizes are rounded up to a multiple of 16, so 24 and 32 share the 32-byte blocks, while 33
    // goes to the 48-byte ones. The freed block is the next one handed out for its size.
    void* block = AllocateBlock(24, 8);
    FreeBlock(block, 24, 8);
    void* again = AllocateBlock(32, 16);
    EXPECT_EQ(again, block);
    void* other = AllocateBlock(33, 16); // the next size up has blocks of its own
    EXPECT_NE(other, block);
    FreeBlock(other, 33, 16);
    FreeBlock(again, 32, 16);
}

TEST(BlockPool, BlocksAreAlignedAndUsableWhateverTheirSize)
{
    const struct
    {
        std::size_t size;
        std::size_t align;
    } cases[] = {{1, 1}, {8, 8}, {16, 16}, {100, 4}, {4096, 16}, {4097, 16}, {100000, 8}, {48, 64}, {256, 256}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        auto* block = static_cast<unsigned char*>(AllocateBlock(c.size, c.align));
        ASSERT_NE(block, nullptr);
        // Sixteen is the least alignment, even for a request of 1 byte aligned to 1; larger
        // requests such as 64 and 256 are met as asked.
        EXPECT_TRUE(IsAligned(block, std::max<std::size_t>(c.align, 16)));
        std::memset(block, 0xA5, c.size);
        EXPECT_EQ(block[c.size - 1], 0xA5);
        FreeBlock(block, c.size, c.align);
    }
}

// Arrays, tree and hash maps and objects that come and go take their memory back
// from the pool: the second round asks the heap for nothing.
TEST(BlockPool, ArraysMapsAndObjectsMadeAgainAllocateNothing)
{
    if (!BlocksArePooled())
        GTEST_SKIP() << "this build gives every block to the sanitizer's allocator";
    // Whatever a round creates is released by its end, so the second round can be served from what
    // the first gave back.
    const auto round = [] {
        NArray<uint32_t> numbers;
        for (uint32_t i = 0; i < 100; ++i)
            numbers.Add(i);
        NTreeMap<uint32_t, uint32_t> map;
        for (uint32_t i = 0; i < 50; ++i)
            map.Set(i * 7, i);
        NHashMap<uint32_t, uint32_t> hashed;
        for (uint32_t i = 1; i <= 50; ++i)
            hashed.Set(i * 7, i);
        Pooled* objects[20];
        for (Pooled*& object : objects)
            object = new Pooled();
        for (Pooled* object : objects)
            delete object;
    };
    // The first round fills the pool and is not counted.
    round();
    AllocationCount count;
    round();
    EXPECT_EQ(count.Stop(), 0u);
}

// Threads allocate and free at once; no block is handed to two of them.
TEST(BlockPool, ThreadsNeverShareABlock)
{
    const auto work = [](uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, std::size_t>> held;
        for (int i = 0; i < 20000; ++i)
        {
            // Below 64 held blocks about two draws in three allocate; at 64 the thread always
            // frees, so the pool keeps seeing blocks return in random order.
            if (held.size() < 64 && random() % 3 != 0)
            {
                const std::size_t size = 1 + random() % 300;
                auto* block = static_cast<unsigned char*>(AllocateBlock(size, 8));
                std::memset(block, int(seed & 0xFF), size);
                held.emplace_back(block, size);
            }
            else if (!held.empty())
            {
                const size_t at = random() % held.size();
                const auto [block, size] = held[at];
                // The block was filled with this thread's seed. A different byte means that
                // another owner wrote to it in the meantime.
                for (std::size_t b = 0; b < size; ++b)
                    ASSERT_EQ(block[b], seed & 0xFF);
                FreeBlock(block, size, 8);
                held.erase(held.begin() + std::ptrdiff_t(at));
            }
        }
        for (const auto& [block, size] : held)
            FreeBlock(block, size, 8);
    };
    std::vector<std::thread> threads;
    // The seeds 1 to 4 differ in their low byte, which the check needs to tell the threads apart.
    for (uint32_t seed = 1; seed <= 4; ++seed)
        threads.emplace_back(work, seed);
    for (std::thread& thread : threads)
        thread.join();
}
