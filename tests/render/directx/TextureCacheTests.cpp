// The texture cache's ageing, dead pool, trimming and restore, over a provider that counts what
// it is asked to make.

#include "render/DirectXTextureCache.h"

#include "core/CrashBox.h"
#include "core/MonoScreen.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Surface.h"
#include "render/MipLevelRule.h"
#include "render/TextureSurfaceProvider.h"
#include "tests/render/directx/FakeBitmapSource.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace gfx;

// Stands between the cache and the device, counting surfaces made and refilled, so a test can tell
// a cache hit, a takeover from the dead pool and a new surface apart.
class CountingProvider : public TextureSurfaceProvider {
public:
    explicit CountingProvider(DirectDraw* dd) : dd_(dd) {}
    Surface* createTextureSurface(int id, int) override
    {
        // Counted before the refusal below, so failed attempts show in the total as well.
        ++creates;
        if (unmakeable.count(id))
            return nullptr;
        SurfaceDesc desc;
        desc.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
        // The size is fixed at 4 x 4, whatever size codes the request carried, which matches the
        // bitmaps made in SetUp with log2 sizes of 2.
        desc.width = desc.height = 4;
        desc.pixelFormat = {32, kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
        desc.caps.caps = kCapsTexture;
        Surface* s = nullptr;
        dd_->createSurface(&desc, &s, nullptr);
        return s;
    }
    Surface* reloadTextureSurface(Surface* s, int, int) override
    {
        // A reload only counts and hands the same surface back; no texels are written.
        ++reloads;
        return s;
    }
    void splitMipLevels(const TextureSourceInfo& info, int& skip, int& kept) override
    {
        ::splitMipLevels(0, info, skip, kept);
    }
    void reportFailure(const char* message, Result) override { reports.push_back(message ? message : ""); }

    int creates = 0;
    int reloads = 0;
    std::set<int> unmakeable;
    std::vector<std::string> reports;

private:
    DirectDraw* dd_;
};

class TextureCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        failureInjection().reset();
        ASSERT_EQ(directDrawCreateEx(nullptr, &dd), kOk);
        provider = std::make_unique<CountingProvider>(dd);
        // Sixteen texels of two bytes make the 32 bytes of each 4 x 4 bitmap.
        for (int id = 0; id < 200; ++id)
            bitmaps.add(id, makeInfo(2, 2, 0, true, false), {std::vector<std::uint8_t>(32, 0)});
        bitmaps.add(8005, makeInfo(2, 2, 0, true, false), {std::vector<std::uint8_t>(32, 0)});
    }
    void TearDown() override
    {
        // The order matters: the cache was given the provider's address and holds surfaces of the
        // device, so it goes first and the device last.
        cache.reset();
        provider.reset();
        dd->release();
    }
    void make(int lifeTime, int size)
    {
        cache = std::make_unique<DirectXTextureCache>(lifeTime, size);
        cache->attach(provider.get(), &bitmaps);
    }
    // The code is used for both width and height and selects the dead pool cell, so the default of
    // 2 lands in cell (2, 2).
    static TextureRequest request(int id, int frame = 0, std::uint32_t flags = 0, int code = 2)
    {
        return {std::uint16_t(id), std::uint16_t(frame), std::uint8_t(code), std::uint8_t(code), flags};
    }
    // Runs whole frames, asking for the same ids in each one; with no ids the cached textures
    // simply age.
    void frames(int n, std::initializer_list<int> asked = {})
    {
        for (int i = 0; i < n; ++i) {
            cache->beginFrame();
            for (int id : asked)
                cache->getTexture(request(id));
            cache->endFrame();
        }
    }
    // Fills the dead pool cell of code 2 with n surfaces of bitmaps 100.. .
    void deadSurfaces(int n)
    {
        // The surfaces are evicted after the frame has ended, so they reach the pool without
        // passing through a trimming step and the count starts at exactly n. Ids from 100 up must
        // stay below 200, where the bitmaps of SetUp end.
        cache->beginFrame();
        for (int i = 0; i < n; ++i)
            cache->getTexture(request(100 + i));
        cache->endFrame();
        for (int i = 0; i < n; ++i)
            cache->evictBitmap(100 + i);
    }

    DirectDraw* dd = nullptr;
    std::unique_ptr<CountingProvider> provider;
    FakeBitmapSource bitmaps;
    std::unique_ptr<DirectXTextureCache> cache;
};

TEST_F(TextureCache, AgesThroughFifteenGenerationsIntoTheDeadPool)
{
    make(60, 32);
    cache->beginFrame();
    Surface* first = cache->getTexture(request(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->getTexture(request(1)), first);
    EXPECT_EQ(provider->creates, 1);
    cache->endFrame();
    frames(13, {2});
    // Each endFrame() ages a texture by one: bitmap 1 is at 1 after its own frame and at 14 after
    // thirteen more. The next frame takes it out of the generations, and whereIs() reports the
    // dead pool as generationCount.
    EXPECT_EQ(cache->whereIs(1, 0), 14);
    EXPECT_EQ(cache->whereIs(2, 0), 1); // asked every frame: back in generation 0 at each ask
    frames(1, {2});
    EXPECT_EQ(cache->whereIs(1, 0), DirectXTextureCache::generationCount);
    EXPECT_EQ(cache->deadPoolCount(2, 2), 1);
    // An ask from an old generation brings it back to the newest without making anything.
    frames(5);
    // Five idle frames have moved bitmap 2 from generation 1 to 6, so this ask finds it still
    // cached.
    cache->beginFrame();
    EXPECT_NE(cache->getTexture(request(2)), nullptr);
    EXPECT_EQ(cache->whereIs(2, 0), 0);
    EXPECT_EQ(provider->creates, 2);
}

TEST_F(TextureCache, DeadSurfaceIsTakenOverByATextureOfTheSameClass)
{
    make(60, 32);
    deadSurfaces(1);
    ASSERT_EQ(cache->deadPoolCount(2, 2), 1);
    cache->beginFrame();
    EXPECT_NE(cache->getTexture(request(7)), nullptr);
    EXPECT_EQ(provider->creates, 1);
    // A takeover keeps the surface and refills it for the new bitmap, so it counts as a reload and
    // not as a creation.
    EXPECT_EQ(provider->reloads, 1);
    EXPECT_EQ(cache->deadPoolCount(2, 2), 0);
    // Another size class makes a new surface.
    EXPECT_NE(cache->getTexture(request(8, 0, 0, 3)), nullptr);
    EXPECT_EQ(provider->creates, 2);
}

TEST_F(TextureCache, TrimmingFollowsPoolSizeAndLifeTime)
{
    struct Case {
        const char* name;
        int surfaces, lifeTime, size, frames;
        bool keepTaking;
        int left;
    };
    // The expected counts fit a rate of pool count divided by pool size, rounded down: 40 / 32
    // lets one go per frame, and 8 / 1 clears all eight at once. Past the life time the rate
    // doubles. A pool too small for that rate waits 16 x 2 = 32 frames and then loses one per
    // frame, so 33 frames leave 3 - 2 = 1.
    const Case cases[] = {
        {"40 in use: one a frame", 40, 5, 32, 3, true, 40 - 3},
        {"40 idle past life time: two a frame", 40, 2, 32, 4, false, 40 - 1 - 2 - 2 - 2},
        {"3 idle: none before 16 x life time", 3, 2, 32, 31, false, 3},
        {"3 idle: then one a frame", 3, 2, 32, 33, false, 1},
        {"pool size 0 counts as 1", 8, 60, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.lifeTime, c.size);
        deadSurfaces(c.surfaces);
        ASSERT_EQ(cache->deadPoolCount(2, 2), c.surfaces);
        for (int f = 0; f < c.frames; ++f) {
            cache->beginFrame();
            if (c.keepTaking) {
                // Ids from 150 up do not overlap the 100 to 139 used to fill the pool, so each ask
                // misses and really draws on it. That use keeps the pool from counting as idle,
                // while the eviction restores its count before the trimming.
                cache->getTexture(request(150 + f)); // takes one over
                cache->evictBitmap(150 + f);         // and gives it back
            }
            cache->endFrame();
        }
        EXPECT_EQ(cache->deadPoolCount(2, 2), c.left);
    }
}

TEST_F(TextureCache, ReleasedMemoryIdMovesEveryFrameToTheDeadPool)
{
    make(60, 32);
    cache->beginFrame();
    cache->getTexture(request(8005, 0));
    cache->getTexture(request(8005, 1));
    EXPECT_EQ(provider->creates, 2);
    // Only queues the id; the cache collects it in endFrame(), which must handle every cached
    // frame of that bitmap.
    bitmaps.release(8005);
    cache->endFrame();
    EXPECT_EQ(cache->whereIs(8005, 0), DirectXTextureCache::generationCount);
    EXPECT_EQ(cache->whereIs(8005, 1), DirectXTextureCache::generationCount);
    std::vector<int> left;
    // An empty queue shows that the cache also flushed the ids after reading them.
    EXPECT_FALSE(bitmaps.getReleasedIds(left));
}

TEST_F(TextureCache, ReloadFlagRefillsAndRestoresOnEveryAsk)
{
    make(60, 32);
    bitmaps.add(60, makeInfo(2, 2, 0, true, false), {std::vector<std::uint8_t>(32, 0)});
    cache->beginFrame();
    Surface* s = cache->getTexture(request(60, 0, DirectXTextureCache::reloadFlag));
    ASSERT_NE(s, nullptr);
    // The first ask makes the surface and so needs no reload, even with the flag set.
    EXPECT_EQ(provider->reloads, 0);
    loseSurface(s);
    // The lost surface is restored and refilled in place, so the caller's pointer stays good.
    EXPECT_EQ(cache->getTexture(request(60, 0, DirectXTextureCache::reloadFlag)), s);
    EXPECT_EQ(s->isLost(), kOk);
    EXPECT_EQ(provider->reloads, 1);
    // A surface whose size no longer matches the bitmap is made again.
    bitmaps.add(60, makeInfo(3, 3, 0, true, false), {std::vector<std::uint8_t>(128, 0)});
    // The bitmap is now 8 x 8 while the surface is 4 x 4, so refilling is not possible and a
    // second creation is expected.
    cache->getTexture(request(60, 0, DirectXTextureCache::reloadFlag));
    EXPECT_EQ(provider->creates, 2);
}

TEST_F(TextureCache, UnmakeableTextureIsCachedAsNullAndLoggedOnce)
{
    make(60, 32);
    provider->unmakeable = {70};
    int logged = 0;
    // The sink captures a local by reference, so the old one has to be put back before the test
    // returns. The checks in between are of the kind that does not leave the function.
    const LogSink old = setLogSink([&logged](const char*) { ++logged; });
    cache->beginFrame();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache->getTexture(request(70)), nullptr);
    setLogSink(old);
    // Three asks and one attempt: the null result is remembered, so a texture that cannot be made
    // does not cost a try and a log entry at every ask.
    EXPECT_EQ(provider->creates, 1);
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(cache->getTexture(request(0xFFFF)), nullptr);
}

TEST_F(TextureCache, OversizedTexturesAreReleasedNotPooled)
{
    make(60, 32);
    cache->beginFrame();
    // Size code 9 lies past the codes 0 to 8 that the dead pool has cells for.
    cache->getTexture(request(80, 0, 0, 9));
    cache->endFrame();
    cache->evictBitmap(80);
    // -1 means the texture is neither in a generation nor in the dead pool, and the second
    // creation below confirms that nothing was left to take over.
    EXPECT_EQ(cache->whereIs(80, 0), -1);
    cache->beginFrame();
    cache->getTexture(request(81, 0, 0, 9));
    EXPECT_EQ(provider->creates, 2);
}

} // namespace

TEST_F(TextureCache, DebugPageShowsTheDeadPoolCountsWhileOpen)
{
    make(60, 32);
    MonoScreen& page = DirectXTextureCache::debugScreen();
    EXPECT_EQ(DirectXTextureCache::remembered(), cache.get());
    printTextureCacheDebugPage();
    ASSERT_TRUE(page.isOpen());
    EXPECT_NE(page.rowText(0).find("DirectX Texture Cache Info"), std::string::npos);
    // Each cell is five characters wide and starts at column 2 + 8 * k, so the heading digit at 4
    // + 8 * k stands over its middle.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(page.character(4 + 8 * k, 1), '0' + k);
    // Cells show x marks until a frame writes the first counts. The last cell, (8, 8), is at row 3
    // + 2 * 8 = 19 and column 2 + 8 * 8 = 66.
    EXPECT_EQ(page.rowText(3).substr(2, 5), "xxxxx");
    EXPECT_EQ(page.rowText(19).substr(66, 5), "xxxxx");
    EXPECT_EQ(page.rowText(21), "");

    // Three surfaces of size class (2, 2) and one of (3, 1) in the dead pool.
    deadSurfaces(3);
    cache->beginFrame();
    // This texture is not evicted, so it stays in a generation and must not appear in any cell.
    cache->getTexture(request(7, 0, 0, 3));
    cache->getTexture({8, 0, 3, 1, 0});
    cache->endFrame();
    cache->evictBitmap(8);
    frames(1);
    // The width code picks the row and the height code the column: (2, 2) is at row 7, column 18,
    // and (3, 1) at row 9, column 10. The unequal codes would expose a swap.
    EXPECT_EQ(page.rowText(3 + 2 * 2).substr(18, 5), "00003"); // width code 2, height code 2
    EXPECT_EQ(page.rowText(3 + 2 * 3).substr(10, 5), "00001"); // width code 3, height code 1
    EXPECT_EQ(page.rowText(3).substr(2, 5), "00000");

    clearTextureCacheDebugPage();
    EXPECT_FALSE(page.isOpen());
    frames(1); // a closed page is left alone
    EXPECT_EQ(page.rowText(3), "");
    // Destroying the cache clears the remembered pointer, without which the print call below would
    // reach a cache that is gone.
    cache.reset();
    EXPECT_EQ(DirectXTextureCache::remembered(), nullptr);
    printTextureCacheDebugPage(); // no cache: nothing
    EXPECT_FALSE(page.isOpen());
}
