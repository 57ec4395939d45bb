/*
 * Covers the lists that show canvases as textured tiles on screen. getPolyList cuts a canvas into
 * tiles and gives each a texture in the bitmap manager, the other calls move, reorder, hide or
 * shadow a canvas's list, and drawPolyLists turns one layer into triangles. Tile geometry is
 * checked directly, the emitted triangles on a recording rasterizer, and the final pixels on a
 * Direct3D 7 device. Texture ids go back to the manager when a list is rebuilt or destroyed, so
 * the manager has to outlive the lists.
 */
#include "scene/PolyListManager.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/Canvas.h"
#include "platform/gfx/Surface.h"
#include "platform/win/Window.h"
#include "render/D3D7FogTable.h"
#include "render/D3D7Rasterizer.h"
#include "render/MaterialBucket.h"
#include "scene/BitmapManager.h"
#include "tests/render/RecordingRasterizer.h"

namespace {

// The manager is declared before the lists, so it is destroyed after them. By then TearDown has
// already cleared the global pointer to it.
class PolyListTest : public ::testing::Test {
protected:
    void SetUp() override { currentBitmapManager = &bitmaps; }
    void TearDown() override { currentBitmapManager = nullptr; }

    // Every byte is set to fill, so an 8-bit canvas has a single palette index. Index 254 is the
    // transparent one in these tests.
    std::unique_ptr<Canvas> canvas(int width, int height, std::uint8_t fill, int bits = 8)
    {
        auto c = std::make_unique<Canvas>();
        EXPECT_TRUE(c->create(width, height, bits, nullptr, 1));
        std::memset(c->pixels, fill, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bits / 8));
        return c;
    }

    BitmapManager bitmaps{"", ""};
    PolyListManager lists;
};

TEST_F(PolyListTest, CanvasesAreCutIntoTilesOfAtMost256WithPowerOfTwoTextures)
{
    struct Case {
        int width, height;
        std::vector<std::vector<int>> tiles;   // width, height, texture width, texture height
    };
    // Tiles cover one pixel less than the canvas in each direction: 300 wide gives 299 = 256 + 43,
    // and a height of 1 leaves nothing to cover. A texture side is the next power of two that
    // holds the tile, so 43 needs 64 and 99 needs 128. Tiles run row by row from the top left.
    const Case cases[] = {
        {300, 100, {{256, 99, 256, 128}, {43, 99, 64, 128}}},
        {20, 20, {{19, 19, 32, 32}}},
        {20, 1, {}},
        // Larger than six tiles: every tile is kept.
        {1024, 768, {{256, 256, 256, 256}, {256, 256, 256, 256}, {256, 256, 256, 256}, {255, 256, 256, 256},
                     {256, 256, 256, 256}, {256, 256, 256, 256}, {256, 256, 256, 256}, {255, 256, 256, 256},
                     {256, 255, 256, 256}, {256, 255, 256, 256}, {256, 255, 256, 256}, {255, 255, 256, 256}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto pixels = canvas(c.width, c.height, 7);
        lists.getPolyList(pixels.get(), 10.0f, 20.0f, 0);
        const PolyListManager::CanvasList* list = lists.findPolyList(pixels.get());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->tiles.size(), c.tiles.size());
        for (std::size_t i = 0; i < c.tiles.size(); ++i) {
            const PolyListManager::Tile& tile = list->tiles[i];
            // Corners 0 and 2 of a quad are its top left and bottom right.
            EXPECT_EQ(tile.quad[2].x - tile.quad[0].x, float(c.tiles[i][0]));
            EXPECT_EQ(tile.quad[2].y - tile.quad[0].y, float(c.tiles[i][1]));
            const BitmapInfo* info = std::as_const(bitmaps).getInfo(tile.textureId);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(1 << info->log2Width, c.tiles[i][2]);
            EXPECT_EQ(1 << info->log2Height, c.tiles[i][3]);
            EXPECT_EQ(info->noColourKey, 1) << "no transparent texel";
            // The far edge is the covered share of the texture plus a small offset: for 43 of 64,
            // 0.6719 + 0.0009.
            EXPECT_NEAR(tile.quad[2].u, float(c.tiles[i][0]) / float(c.tiles[i][2]) + 0.0009f, 1e-6f);
        }
        if (!c.tiles.empty()) {
            EXPECT_EQ(list->tiles[0].quad[0].x, 10.0f);
            EXPECT_EQ(list->tiles[0].quad[0].y, 20.0f);
        }
        lists.destroyPolyList(pixels.get());
        std::vector<int> released;
        bitmaps.getReleasedIds(released);
        EXPECT_EQ(released.size(), c.tiles.size()) << "every texture goes back";
        // Released ids stay listed until they are flushed, and without this the next case would
        // count these as well.
        bitmaps.flushReleasedIds();
    }
}

TEST_F(PolyListTest, RebuildsReleaseTexturesAndListsMoveAndReorder)
{
    const auto a = canvas(40, 20, 254);
    const auto b = canvas(40, 20, 3);
    lists.getPolyList(a.get(), 0.0f, 0.0f, 1);
    lists.getPolyList(b.get(), 0.0f, 0.0f, 1);
    // Noted before the rebuild, which gives the tile a new texture and releases this one.
    const int first = lists.findPolyList(a.get())->tiles[0].textureId;
    EXPECT_EQ(std::as_const(bitmaps).getInfo(first)->noColourKey, 0) << "a transparent texel keys the tile";
    lists.getPolyList(a.get(), 5.0f, 6.0f, 1);
    std::vector<int> released;
    ASSERT_TRUE(bitmaps.getReleasedIds(released));
    EXPECT_EQ(released, std::vector<int>{first});

    int layer = -1;
    const PolyListManager::CanvasList* list = lists.findPolyList(a.get(), &layer);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(lists.polyLists(1)[0].canvas, a.get()) << "a rebuild keeps the list's place";
    lists.movePolyList(a.get(), 5.0f, 6.0f);
    // Asking for the position it already has changes nothing: the right edge stays at 5 + 39 = 44.
    EXPECT_EQ(list->tiles[0].quad[2].x, 44.0f);
    // The arguments are the new top-left corner, not a shift, so the right edge lands at 105 + 39
    // = 144.
    lists.movePolyList(a.get(), 105.0f, 6.0f);
    EXPECT_EQ(list->tiles[0].quad[0].x, 105.0f);
    EXPECT_EQ(list->tiles[0].quad[2].x, 144.0f);

    lists.bringToFront(a.get());
    // The front of the display is the end of the layer's list, and the back is its beginning.
    EXPECT_EQ(lists.polyLists(1).back().canvas, a.get());
    lists.sendToBack(a.get());
    EXPECT_EQ(lists.polyLists(1).front().canvas, a.get());
    lists.setShadow(b.get(), true);
    lists.setVisible(b.get(), false);
    // The two low bits stand for shadowed and hidden, so making a list invisible sets its bit.
    EXPECT_EQ(lists.findPolyList(b.get())->flags & 0x3u, 0x3u);
    lists.destroyPolyList(nullptr);
    lists.clearPolyLists();
    EXPECT_TRUE(lists.polyLists(1).empty());
}

TEST_F(PolyListTest, OtherScreenSizesScaleTheTilesAndTheirShadow)
{
    // Twice 640 x 480 in both directions, the size at which canvas pixels and screen pixels match,
    // so each coordinate should come out doubled.
    testsupport::RecordingRasterizer rasterizer(1280, 960);
    rasterizer.setBitmapSource(&bitmaps);
    rasterizer.setNearClipDistance(1.0f);
    rasterizer.setMiddleClipDistance(1000.0f);
    rasterizer.setFarClipDistance(1000.0f);
    const auto pixels = canvas(40, 20, 9);
    lists.getPolyList(pixels.get(), 100.0f, 50.0f, 0);
    lists.drawPolyLists(rasterizer, 0);
    // Two triangles for the single tile.
    ASSERT_EQ(rasterizer.emitted.size(), 2u);
    const MaterialBucket* bucket = rasterizer.emitted[0].bucket;
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->flags & (MaterialBucket::ClampU | MaterialBucket::SharpFilter | MaterialBucket::Flag20Copy),
              MaterialBucket::ClampU | MaterialBucket::Flag20Copy)
        << "clamped, not sharpened when scaled, and marked rebuilt";
    EXPECT_EQ(rasterizer.emitted[0].vertices[0].x, 200.0f);
    EXPECT_EQ(rasterizer.emitted[0].vertices[0].y, 100.0f);
    // The far corner is (100 + 39, 50 + 19) = (139, 69) before scaling.
    EXPECT_EQ(rasterizer.emitted[1].vertices[1].x, 278.0f);
    EXPECT_EQ(rasterizer.emitted[1].vertices[1].y, 138.0f);

    rasterizer.emitted.clear();
    lists.setShadow(pixels.get(), true);
    lists.drawPolyLists(rasterizer, 0);
    // Eight fringe quads come first as entries 0 to 15, the shadow body is 16 and 17, and the tile
    // is 18 and 19, so the canvas lies over its own shadow.
    ASSERT_EQ(rasterizer.emitted.size(), 2u * 8 + 2 + 2) << "fringe, body, tile";
    // The shift is applied before scaling: (100 - 8) x 2 = 184 and (50 + 4) x 2 = 108.
    EXPECT_EQ(rasterizer.emitted[16].vertices[0].x, 184.0f) << "body moved 8 left, scaled";
    EXPECT_EQ(rasterizer.emitted[16].vertices[0].y, 108.0f) << "and 4 down";
    EXPECT_EQ(rasterizer.emitted[18].bucket->flags & MaterialBucket::Flag20Copy, 0u) << "drawn since rebuilt";
}

// Drawn on the Direct3D 7 back end: the canvas at its pixels over a white screen, its shadow body
// below and to the sides, a fading fringe around it.
class PolyListDrawing : public PolyListTest {
protected:
    static win::HWND gameWindow()
    {
        static const win::HWND window = [] {
            win::WNDCLASSA c;
            c.lpszClassName = "PolyListTestWindow";
            c.lpfnWndProc = win::defWindowProc;
            win::registerClass(c);
            return win::createWindowEx(0, "PolyListTestWindow", "game", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 640,
                                       480, nullptr, nullptr, nullptr, nullptr);
        }();
        return window;
    }

    // Reads one 32-bit pixel of the primary surface. The scenes are grey, so the green channel
    // alone is enough; shifting by the mask's trailing zeros brings it down to 0 to 255. The
    // window sits at the screen origin without a border, so window and screen coordinates agree.
    // The surface has to be unlocked again before drawing goes on.
    int grey(int x, int y)
    {
        gfx::Surface* s = rasterizer->primarySurface();
        gfx::SurfaceDesc desc;
        EXPECT_EQ(s->lock(nullptr, &desc, gfx::kLockReadOnly | gfx::kLockWait, nullptr), gfx::kOk);
        std::uint32_t v;
        std::memcpy(&v, static_cast<const std::uint8_t*>(desc.surface) + y * desc.pitch + x * 4, 4);
        s->unlock(nullptr);
        const std::uint32_t mask = desc.pixelFormat.greenMask;
        return int((v & mask) >> std::countr_zero(mask));
    }

    std::unique_ptr<D3D7Rasterizer> rasterizer;
};

TEST_F(PolyListDrawing, CanvasAppearsAtItsPixelsWithItsShadow)
{
    rasterizer = std::make_unique<D3D7Rasterizer>(gameWindow(), D3D7Settings{});
    rasterizer->setBitmapSource(&bitmaps);
    rasterizer->setTextureBitmaps(&bitmaps);
    rasterizer->setNearClipDistance(1.0f);
    rasterizer->setMiddleClipDistance(1000.0f);
    ASSERT_TRUE(rasterizer->init(640, 480, 32)) << "no device";
    rasterizer->setFarClipDistance(1000.0f);
    rasterizer->d3dFogTable()->setFogColour(0xFFFFFF);

    // 40 x 20 of grey 200 with a transparent hole in its top-left 10 x 10 corner.
    const auto pixels = canvas(40, 20, 200);
    for (int y = 0; y < 10; ++y)
        std::memset(pixels->pixels + y * pixels->pitch, 254, 10);
    lists.getPolyList(pixels.get(), 100.0f, 50.0f, 0);
    lists.setShadow(pixels.get(), true);
    // A second list that is never shown, to prove that drawing skips it and leaves its rebuilt
    // mark alone.
    const auto hidden = canvas(40, 20, 30);
    lists.getPolyList(hidden.get(), 300.0f, 300.0f, 0);
    lists.setVisible(hidden.get(), false);

    rasterizer->clear(255, 0xFFFF);
    rasterizer->beginScene();
    lists.drawPolyLists(*rasterizer, 0);
    rasterizer->flush(15);
    rasterizer->endScene();
    rasterizer->showFrame();

    // Black at the shadow's alpha over white leaves 255 - alpha. An alpha of 100, for example,
    // would give 155.
    const int shade = int(std::lround(255.0 * (255 - PolyListManager::ShadowAlpha) / 255.0));
    EXPECT_NEAR(grey(120, 60), 200, 8) << "the canvas";
    EXPECT_NEAR(grey(138, 67), 200, 8) << "its last covered pixel";
    // The hole covers y 50 to 59 but the body starts 4 lower, at 54, so the sample has to lie
    // below that line to show the body.
    EXPECT_NEAR(grey(103, 57), shade, 4) << "the hole shows the shadow body beneath";
    // The canvas covers x 100 to 138, so the body runs from 92 to 146; 144 and 95 are inside it
    // but clear of the canvas.
    EXPECT_NEAR(grey(144, 60), shade, 4) << "the body reaches 8 to the right";
    EXPECT_NEAR(grey(95, 60), shade, 4) << "and 8 to the left";
    EXPECT_NEAR(grey(120, 71), shade, 4) << "and 4 below";
    // Four pixels left of the body's edge at 92, so the value must lie between the full shade and
    // the white screen.
    const int fringe = grey(88, 60);
    EXPECT_GT(fringe, shade + 10) << "the fringe fades outward";
    EXPECT_LT(fringe, 250);
    EXPECT_NEAR(grey(120, 30), 255, 2) << "clear screen";
    EXPECT_NEAR(grey(310, 310), 255, 2) << "a hidden list draws nothing";
    // Drawing clears the rebuilt mark, so it survives only on the list that was skipped.
    EXPECT_EQ(lists.findPolyList(hidden.get())->flags & PolyListManager::Rebuilt, PolyListManager::Rebuilt);
    EXPECT_EQ(lists.findPolyList(pixels.get())->flags & PolyListManager::Rebuilt, 0u);
    // Released here, while the fixture's bitmap manager is still the current one; TearDown clears
    // that pointer next.
    rasterizer.reset();
}

} // namespace
