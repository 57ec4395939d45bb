/*
 * Exercises an arena allocator through its public calls: the fixture gives each test a fresh
 * 4096-byte pool, and the tests allocate with a tag, release, and compare addresses and block
 * counts. A block with tag -1 is freed and merged on release, while one with a tag such as 7 stays
 * cached until it is taken back, evicted or discarded. Ending in expectWhole catches a block left
 * behind or a missed merge.
 */
#include "core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::int32_t PoolSize = 4096;

class BlockPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pool.init(PoolSize)); }

    // The pool back to one free block covering the arena.
    void expectWhole()
    {
        EXPECT_EQ(pool.blockCount(), 1);
        EXPECT_EQ(pool.freeBlockCount(), 1);
        EXPECT_EQ(pool.largestFree(), PoolSize - BlockPool::HeaderSize);
    }

    BlockPool pool;
};

TEST_F(BlockPoolTest, StartsAsOneFreeBlock)
{
    expectWhole();
    EXPECT_EQ(pool.size(), PoolSize);
    BlockPool tooSmall;
    // A size equal to the header leaves no room for a payload, so init refuses it. A pool that is
    // already set up refuses a second init as well.
    EXPECT_FALSE(tooSmall.init(BlockPool::HeaderSize));
    EXPECT_FALSE(pool.init(PoolSize));
}

TEST_F(BlockPoolTest, AllocationsAreAlignedSplitsThatMergeBackInAnyReleaseOrder)
{
    // The orders cover merging with either neighbour and with both: in {1, 3, 0, 2}, block 3 joins
    // the free tail, 0 joins the hole at 1, and 2 then closes the gap between two free areas.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const auto& order : orders) {
        std::vector<void*> blocks;
        for (int n : {1, 32, 33, 100})
            blocks.push_back(pool.allocate(n, -1));
        for (void* p : blocks) {
            ASSERT_TRUE(pool.contains(p));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % BlockPool::Granularity, 0u);
        }
        // 1 and 32 take one granule, 33 two, 100 four, each behind its header.
        const auto at = [&](int i) { return static_cast<char*>(blocks[static_cast<std::size_t>(i)]); };
        EXPECT_EQ(at(1) - at(0), 64);
        EXPECT_EQ(at(2) - at(1), 64);
        EXPECT_EQ(at(3) - at(2), 96);
        // Four blocks in use plus the free tail.
        EXPECT_EQ(pool.blockCount(), 5);
        for (int i : order)
            pool.release(blocks[static_cast<std::size_t>(i)]);
        expectWhole();
    }
}

TEST_F(BlockPoolTest, FirstFitReusesTheEarliestHole)
{
    void* a = pool.allocate(64, -1);
    void* b = pool.allocate(64, -1);
    void* c = pool.allocate(64, -1);
    pool.release(a);
    pool.release(c);   // merges with the tail
    // 50 rounds up to 64 and fits the hole at a exactly, so the larger free area behind b is left
    // alone.
    EXPECT_EQ(pool.allocate(50, -1), a);
    pool.release(a);
    pool.release(b);
    expectWhole();
}

TEST_F(BlockPoolTest, TaggedBlockIsCachedWithItsContentsAndTakenBackByTag)
{
    auto* a = static_cast<char*>(pool.allocate(100, 7));
    std::strcpy(a, "mesh seven");
    pool.release(a);
    EXPECT_EQ(pool.cachedBlockCount(), 1);
    EXPECT_EQ(pool.blockCount(), 2);   // still in use

    void* other = pool.allocate(100, 8);
    EXPECT_NE(other, a);
    auto* again = static_cast<char*>(pool.allocate(100, 7));
    EXPECT_EQ(again, a);
    EXPECT_STREQ(again, "mesh seven");
    EXPECT_EQ(pool.cachedBlockCount(), 0);

    pool.discard(again);   // freed at once, not cached
    pool.discard(other);
    EXPECT_EQ(pool.cachedBlockCount(), 0);
    expectWhole();
}

TEST_F(BlockPoolTest, PressureEvictsCachedBlocksOldestFirst)
{
    // 1024 less the 32-byte header is 992, so three such blocks and the free tail split the arena
    // into equal quarters.
    const std::int32_t quarter = PoolSize / 4 - BlockPool::HeaderSize;
    void* oldest = pool.allocate(quarter, 1);
    void* middle = pool.allocate(quarter, 2);
    void* newest = pool.allocate(quarter, 3);
    pool.release(oldest);
    pool.release(middle);
    pool.release(newest);
    EXPECT_EQ(pool.cachedBlockCount(), 3);

    // Needs more than the last quarter: the oldest cached block goes first, and it merges with
    // nothing but itself, so the middle one must go too.
    void* big = pool.allocate(quarter + BlockPool::Granularity, -1);
    ASSERT_TRUE(pool.contains(big));
    EXPECT_EQ(pool.cachedBlockCount(), 1);
    EXPECT_EQ(pool.allocate(quarter, 3), newest);
    // The space of the oldest block now belongs to big, so tag 1 finds nothing cached and gets
    // another address.
    EXPECT_NE(pool.allocate(quarter, 1), oldest);
}

TEST_F(BlockPoolTest, OversizeRequestFallsBackToTheHeapAndReleaseFreesIt)
{
    void* cached = pool.allocate(200, 5);
    pool.release(cached);
    // The payload alone fills the arena, so with its header it can't fit even when everything is
    // free.
    void* heap = pool.allocate(PoolSize, 9);
    ASSERT_NE(heap, nullptr);
    EXPECT_FALSE(pool.contains(heap));
    EXPECT_EQ(pool.cachedBlockCount(), 0);   // evicted while trying
    std::memset(heap, 1, PoolSize);
    pool.release(heap);   // the leak checker sees a heap block left behind
    expectWhole();
    EXPECT_EQ(pool.allocate(0, -1), nullptr);
}

}  // namespace
