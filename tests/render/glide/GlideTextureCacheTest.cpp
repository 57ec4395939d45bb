// The Glide texture cache on simulated TMU memory: layout, placement, eviction, moving blocks
// between classes and the RAM source cache.

#include "render/GlideTextureCache.h"

#include "platform/gfx/Glide.h"
#include "render/GlideEntryPoints.h"
#include "render/MaterialBucket.h"
#include "tests/render/glide/FakeBitmaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/MonoScreen.h"

namespace {

using gfx::glide::hardware;
using Cache = GlideTextureCache;

class GlideCache : public ::testing::Test {
protected:
    void SetUp() override { board(1, 4u << 20); }
    void TearDown() override
    {
        gfx::glide::grGlideShutdown();
        glideEntryPoints.unload();
        hardware().reset();
    }
    void board(int tmus, std::uint32_t memory)
    {
        hardware().reset();
        hardware().tmuCount = tmus;
        hardware().tmuMemory = memory;
        glideEntryPoints.unload();
        ASSERT_TRUE(glideEntryPoints.load());
        gfx::glide::grGlideInit();
    }
    static MaterialBucket bucketOf(int id, const FakeBitmap& b, int frame = 0)
    {
        MaterialBucket m;
        m.bitmapId = std::uint16_t(id);
        m.frame = std::int16_t(frame);
        m.widthCode = std::uint16_t(b.log2Width);
        m.heightCode = std::uint16_t(b.log2Height);
        m.flags = (b.texels16 ? MaterialBucket::Texels16 : 0) | std::uint32_t(b.layout << 2);
        return m;
    }
    // The cache's own checks of its lists and layout, and every resident texture fits its block.
    static void expectSoundLayout(const Cache& cache)
    {
        EXPECT_EQ(cache.validate(), 0);
        for (int k = Cache::FirstClass; k <= Cache::LastClass; ++k)
            for (const Cache::Block* b = cache.sizeClass(k).lruHead; b; b = b->next)
                EXPECT_EQ(cache.validateBlock(*b, b->size), 0) << "class " << k;
    }

    FakeBitmaps bitmaps;
};

TEST_F(GlideCache, BlockSizesAndLayoutOverTmuMemory)
{
    EXPECT_EQ(Cache::blockSize(4, 0), 16u);
    EXPECT_EQ(Cache::blockSize(9, 0), 896u);
    EXPECT_EQ(Cache::blockSize(17, 0), 258048u);
    std::uint32_t sums[3] = {};
    for (int skip = 0; skip < 3; ++skip)
        for (int k = 4; k <= 17; ++k)
            sums[skip] += Cache::blockSize(k, skip);
    EXPECT_EQ(sums[0], 515088u);
    EXPECT_EQ(sums[1], 507408u);
    EXPECT_EQ(sums[2], 491280u);

    struct Case {
        int tmus;
        std::uint32_t memory;
        int detail;
        int perClass;
        std::uint32_t class17Start;
    };
    const Case cases[] = {
        {1, 4u << 20, 0, 8, 0x200000},  // class 16's last block grows up to the boundary
        {1, 4u << 20, 1, 8, 0x200000},
        {2, 4u << 20, 0, 16, 0x200000},
        {1, 2u << 20, 0, 4, 0},
        {1, 1u << 20, 0, 0, 0},          // less than one page: no blocks at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tmus << " TMU(s) of " << c.memory << " bytes, detail " << c.detail);
        board(c.tmus, c.memory);
        Cache cache(c.detail, &bitmaps);
        EXPECT_EQ(cache.sizeClass(4).blockCount, c.perClass);
        if (c.perClass == 0) {
            // Nothing to place into: a request is refused without a crash.
            bitmaps.add(1, solidBitmap(3, 0, 0xF800));
            cache.getTexture(bucketOf(1, bitmaps.bitmaps[1]));
            EXPECT_EQ(cache.lastBlock(), nullptr);
            continue;
        }
        expectSoundLayout(cache);
        if (c.memory == (4u << 20) && c.tmus == 1) {
            EXPECT_EQ(cache.sizeClass(17).first->address, c.class17Start);
            EXPECT_EQ(cache.sizeClass(16).last->address + cache.sizeClass(16).last->size, 0x200000u);
        }
    }
}

TEST_F(GlideCache, PlacementSkippingAndReuse)
{
    // 256 x 256 at 16 bits with 8 levels, detail 3: two levels skipped, 64 x 64 in class 13.
    bitmaps.add(10, solidBitmap(8, 8, 0x07E0));
    bitmaps.add(11, solidBitmap(5, 5, 0x001F));
    Cache cache(3, &bitmaps);
    cache.getTexture(bucketOf(10, bitmaps.bitmaps[10]));
    ASSERT_NE(cache.lastBlock(), nullptr);
    EXPECT_EQ(cache.lastBlock()->info.largeLod, 2);
    EXPECT_EQ(cache.lastBlock()->info.smallLod, 8);
    EXPECT_EQ(cache.sizeClass(13).blocksInUse, 1);
    // 32 x 32 skips nothing.
    cache.getTexture(bucketOf(11, bitmaps.bitmaps[11]));
    EXPECT_EQ(cache.sizeClass(11).blocksInUse, 1);
    EXPECT_EQ(cache.lastBlock()->info.largeLod, 3);
    // The same bucket twice in a row uploads once.
    const int reads = bitmaps.reads;
    const std::uint32_t uploaded = cache.bytesUploaded();
    cache.getTexture(bucketOf(11, bitmaps.bitmaps[11]));
    EXPECT_EQ(bitmaps.reads, reads);
    EXPECT_EQ(cache.bytesUploaded(), uploaded);
    // Back to the first: resident, found in its class without a read.
    cache.getTexture(bucketOf(10, bitmaps.bitmaps[10]));
    EXPECT_EQ(bitmaps.reads, reads);
    // Too large for any class, or unreadable: refused, nothing selected.
    FakeBitmap huge = solidBitmap(9, 0, 0);
    huge.log2Height = 8;
    bitmaps.add(12, huge);
    cache.getTexture(bucketOf(12, huge));
    EXPECT_EQ(cache.lastBlock()->bitmapId, 10);
    bitmaps.add(13, solidBitmap(4, 0, 0));
    bitmaps.unreadable.insert(13);
    cache.getTexture(bucketOf(13, bitmaps.bitmaps[13]));
    EXPECT_EQ(cache.lastBlock()->bitmapId, 10);
    expectSoundLayout(cache);
}

TEST_F(GlideCache, LeastRecentlyUsedIsEvictedAndThrashingFramesGetRamCopies)
{
    Cache cache(0, &bitmaps);
    const int blocks = cache.sizeClass(7).blockCount;
    ASSERT_EQ(blocks, 8);
    for (int id = 0; id <= blocks; ++id)
        bitmaps.add(id, solidBitmap(3, 0, std::uint16_t(id)));
    for (int id = 0; id < blocks; ++id)
        cache.getTexture(bucketOf(id, bitmaps.bitmaps[id]));
    cache.getTexture(bucketOf(1, bitmaps.bitmaps[1])); // 0 is now the least recently used
    cache.getTexture(bucketOf(blocks, bitmaps.bitmaps[blocks]));
    EXPECT_EQ(cache.sizeClass(7).evictionsThisFrame, 1);
    EXPECT_EQ(cache.sizeClass(7).lruHead->bitmapId, 2);

    // Evicted bitmap 0 asked for again 50 frames later reaches a RAM copy; 150 frames after its
    // next eviction it is read into the ring again.
    for (int i = 0; i < 50; ++i)
        cache.endFrame();
    cache.getTexture(bucketOf(0, bitmaps.bitmaps[0]));
    EXPECT_TRUE(cache.sourceCache().hasRamCopy(0, 0));
    EXPECT_GT(cache.sourceCache().bytesUsed(), 0);

    cache.getTexture(bucketOf(2, bitmaps.bitmaps[2]));
    cache.getTexture(bucketOf(3, bitmaps.bitmaps[3]));
    // A frame whose RAM read fails is not listed or counted.
    bitmaps.unreadable.insert(4);
    const std::int64_t used = cache.sourceCache().bytesUsed();
    cache.getTexture(bucketOf(4, bitmaps.bitmaps[4])); // 4 was evicted by 3 this frame
    EXPECT_FALSE(cache.sourceCache().hasRamCopy(4, 0));
    EXPECT_EQ(cache.sourceCache().bytesUsed(), used);
    bitmaps.unreadable.clear();

    // 5 lost its block at frame 50; 150 frames later it is read into the ring, not into RAM.
    for (int i = 0; i < 150; ++i)
        cache.endFrame();
    cache.getTexture(bucketOf(5, bitmaps.bitmaps[5]));
    EXPECT_FALSE(cache.sourceCache().hasRamCopy(5, 0));
    EXPECT_EQ(cache.lastBlock()->bitmapId, 5);
    expectSoundLayout(cache);
}

// A frame whose texels cannot be read claims no block: the block it took (here by evicting the
// least recently used) goes back to the free list, and the next request uploads the frame instead
// of drawing what the block held.
TEST_F(GlideCache, AFailedUploadReturnsItsBlockToTheFreeList)
{
    Cache cache(0, &bitmaps);
    const int blocks = cache.sizeClass(7).blockCount;
    for (int id = 0; id <= blocks; ++id) {
        bitmaps.add(id, solidBitmap(3, 0, std::uint16_t(id)));
        if (id < blocks)
            cache.getTexture(bucketOf(id, bitmaps.bitmaps[id]));
    }
    ASSERT_EQ(cache.sizeClass(7).freeHead, nullptr);
    bitmaps.unreadable.insert(blocks);
    cache.getTexture(bucketOf(blocks, bitmaps.bitmaps[blocks]));
    EXPECT_EQ(cache.sizeClass(7).blocksInUse, blocks - 1);
    ASSERT_NE(cache.sizeClass(7).freeHead, nullptr);
    EXPECT_EQ(cache.sizeClass(7).freeHead->bitmapId, Cache::NoBitmap);
    for (const Cache::Block* b = cache.sizeClass(7).lruHead; b; b = b->next)
        EXPECT_NE(b->bitmapId, blocks);
    expectSoundLayout(cache);

    bitmaps.unreadable.clear();
    const int reads = bitmaps.reads;
    cache.getTexture(bucketOf(blocks, bitmaps.bitmaps[blocks]));
    EXPECT_EQ(bitmaps.reads, reads + 1);
    ASSERT_NE(cache.lastBlock(), nullptr);
    EXPECT_EQ(cache.lastBlock()->bitmapId, blocks);
    EXPECT_EQ(cache.sizeClass(7).blocksInUse, blocks);
    expectSoundLayout(cache);
}

TEST_F(GlideCache, DemandMovesBlocksBetweenNeighbours)
{
    Cache cache(0, &bitmaps);
    const int before9 = cache.sizeClass(9).blockCount;
    const int before10 = cache.sizeClass(10).blockCount;
    const int before11 = cache.sizeClass(11).blockCount;
    // Demands 0.5, 3.0 and 0.1 once smoothed: class 10 splits a block of class 11.
    cache.setDemand(9, 0.5f / 0.7f);
    cache.setDemand(10, 3.0f / 0.7f);
    cache.setDemand(11, 0.1f / 0.7f);
    cache.endFrame();
    EXPECT_EQ(cache.sizeClass(11).blockCount, before11 - 1);
    EXPECT_EQ(cache.sizeClass(10).blockCount, before10 + 2);
    EXPECT_EQ(cache.sizeClass(9).blockCount, before9);
    expectSoundLayout(cache);

    // Merging takes as many blocks of the class below as one block needs.
    const int below = cache.sizeClass(12).blockCount;
    const int above = cache.sizeClass(13).blockCount;
    ASSERT_TRUE(cache.mergeBlocks(13));
    EXPECT_EQ(cache.sizeClass(13).blockCount, above + 1);
    EXPECT_EQ(cache.sizeClass(12).blockCount, below - 2);
    EXPECT_GE(cache.sizeClass(13).first->size, Cache::blockSize(13, 0));
    EXPECT_FALSE(cache.mergeBlocks(4));
    EXPECT_FALSE(cache.splitBlock(17));
    expectSoundLayout(cache);

    // Released in-memory ids leave their blocks at the end of the frame.
    bitmaps.add(8100, solidBitmap(3, 0, 0x1234));
    cache.getTexture(bucketOf(8100, bitmaps.bitmaps[8100]));
    ASSERT_EQ(cache.sizeClass(7).blocksInUse, 1);
    bitmaps.released = {8100};
    cache.endFrame();
    EXPECT_EQ(cache.sizeClass(7).blocksInUse, 0);
    EXPECT_TRUE(bitmaps.released.empty());
}

} // namespace

namespace {

std::string pageText(int row, int column, int length)
{
    std::string text;
    for (int c = column; c < column + length; ++c)
        text += char(GlideTextureCache::debugScreen().character(c, row));
    return text;
}

std::string formatted(const char* format, long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

TEST_F(GlideCache, DebugPageShowsEachClassAndTheSecondaryCache)
{
    Cache cache(0, &bitmaps);
    cache.endFrame();
    EXPECT_EQ(pageText(5, 39, 4), std::string(4, '\0')) << "nothing is printed while the page is closed";
    cache.drawDebugPageFrame();
    ASSERT_TRUE(Cache::debugScreen().isOpen());
    EXPECT_NE(Cache::debugScreen().rowText(0).find(" Glide Texture Cache Info "), std::string::npos);
    EXPECT_EQ(pageText(1, 2, 12), "Texture Ram:");
    EXPECT_NE(Cache::debugScreen().rowText(20).find(" Secondary Cache Info "), std::string::npos);

    // Nine 8 x 8 16-bit textures in class 7's eight blocks: one eviction.
    for (int id = 0; id <= 8; ++id) {
        bitmaps.add(id, solidBitmap(3, 0, std::uint16_t(id)));
        cache.getTexture(bucketOf(id, bitmaps.bitmaps[id]));
    }
    const Cache::SizeClass& c7 = cache.sizeClass(7);
    const std::uint32_t span = c7.last->address + c7.last->size - c7.first->address;
    cache.endFrame();
    const int row = 5 + 7 - 3;
    EXPECT_EQ(pageText(1, 15, 9), "  4194304");
    EXPECT_EQ(pageText(1, 44, 1), "1");
    EXPECT_EQ(pageText(1, 68, 9), "  4194304");
    EXPECT_EQ(pageText(2, 26, 8), formatted("%8ld", 9 * 192));
    EXPECT_EQ(pageText(row, 7, 6), "   192");
    EXPECT_EQ(pageText(row, 16, 8), formatted("%8lx", long(c7.first->address)));
    EXPECT_EQ(pageText(row, 27, 8), formatted("%8lx", long(span)));
    EXPECT_EQ(pageText(row, 39, 11), "   8 /    8");
    EXPECT_EQ(pageText(row, 53, 6), " 0.600") << "eight new blocks and an eviction: demand 0.3 * 2";
    EXPECT_EQ(pageText(row, 62, 15), "  8 \xB3   0 \xB3   1");
    EXPECT_EQ(pageText(21, 44, 5), "    1") << "rejection hits";
    EXPECT_EQ(pageText(22, 68, 9), "  8000000");
    EXPECT_EQ(pageText(5, 16, 8), "        ") << "class 3 has no blocks: its blank template";

    // The counters were set to 0 by the print; the next frame shows quiet classes.
    cache.endFrame();
    EXPECT_EQ(pageText(21, 44, 5), "    0");
    EXPECT_EQ(pageText(row, 62, 3), "  0");
    Cache::debugScreen().close();
}
