// Triangles drawn by the software rasterizer into a 16-bit canvas, read back and compared with
// coverage, shading and texels computed from the triangle's own plane equations.

#include "software/SoftwareFixture.h"

#include "render/DirectMesh.h"

namespace {

using namespace softtest;

// Checks both the return value of the setup and the picture, so a triangle that is refused but
// still painted fails as well. Corners in clockwise order on the screen, where y grows downwards,
// are accepted; the same corners as in the first case with the last two exchanged are refused.
TEST_F(SoftwareRasterizerTest, FlatTrianglesCoverTheirSamplePointsAndCutAtTheScreen)
{
    struct Case {
        const char* name;
        Point t[3];
        bool drawn;
    };
    const Case cases[] = {
        {"small", {{5.3f, 4.2f}, {20.6f, 9.9f}, {8.1f, 17.4f}}, true},
        {"across tiles", {{2.2f, 3.7f}, {61.1f, 12.3f}, {30.4f, 45.6f}}, true},
        {"large, beyond every edge", {{-40.0f, -30.0f}, {150.0f, 10.0f}, {10.0f, 120.0f}}, true},
        {"counter-clockwise", {{5.3f, 4.2f}, {8.1f, 17.4f}, {20.6f, 9.9f}}, false},
        {"inside one pixel column", {{10.1f, 2.0f}, {10.9f, 30.0f}, {10.2f, 30.0f}}, false},
        {"too small", {{5.0f, 5.0f}, {5.5f, 5.0f}, {5.0f, 5.4f}}, false},
        {"off screen", {{70.0f, 5.0f}, {90.0f, 9.0f}, {75.0f, 20.0f}}, false},
    };
    // The shade level is the grey value divided by 4 and cut: 130 / 4 is 32.5, so level 32.
    const std::uint16_t colour = shaded(7, 32); // grey 130: level 32
    const std::uint16_t background = shaded(0, 0);
    // If both colours were equal, the pixel counts and comparisons below would prove nothing.
    ASSERT_NE(colour, background);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raster.setMaterial(untextured);
        EXPECT_EQ(raster.setupTriangle(vertex(c.t[0], 10, 130), vertex(c.t[1], 10, 130), vertex(c.t[2], 10, 130)),
                  c.drawn);
        raster.flush(15);
        int drawn = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                drawn += pixel(x, y) == colour;
        EXPECT_EQ(drawn > 0, c.drawn);
        // Refused triangles need no coverage check, since the count above has already shown that
        // no pixel has their colour.
        if (c.drawn)
            checkPixels(c.t, [&](int, int, bool inside) { return inside ? colour : background; });
    }
}

// The mode of the rasterizer follows the latest triangle, while each queued polygon keeps the flag
// it was set up with. A 100 x 60 corner triangle counts as large and a 10 x 10 one does not, and
// both wait in the same queue until the flush empties it.
TEST_F(SoftwareRasterizerTest, LargeTrianglesTakeTheLargeRoutinesOnlyAboveTheThreshold)
{
    raster.setMaterial(untextured);
    ASSERT_TRUE(raster.setupTriangle(vertex({0, 0}, 1, 0), vertex({100, 0}, 1, 0), vertex({0, 60}, 1, 0)));
    EXPECT_TRUE(raster.mode() & SoftwareRasterizer::ModeLarge);
    EXPECT_TRUE(raster.polygon(0).flags & SoftwareRasterizer::ModeLarge);
    ASSERT_TRUE(raster.setupTriangle(vertex({0, 0}, 1, 0), vertex({10, 0}, 1, 0), vertex({0, 10}, 1, 0)));
    EXPECT_FALSE(raster.mode() & SoftwareRasterizer::ModeLarge);
    EXPECT_FALSE(raster.polygon(1).flags & SoftwareRasterizer::ModeLarge);
    raster.flush(15);
    EXPECT_EQ(raster.polygonCount(), 0);
}

// Every corner has another grey, so the level changes across the triangle and each pixel is
// compared with the value interpolated at its own position. The corner values 20 to 250 span
// levels 5 to 62.
TEST_F(SoftwareRasterizerTest, ShadeFollowsTheInterpolatedIntensity)
{
    const Point t[3] = {{1.3f, 1.2f}, {62.6f, 6.1f}, {12.2f, 46.7f}};
    const double grey[3] = {20, 250, 130};
    raster.setMaterial(untextured);
    ASSERT_TRUE(raster.setupTriangle(vertex(t[0], 5, 20), vertex(t[1], 5, 250), vertex(t[2], 5, 130)));
    raster.flush(15);
    checkPixels(t, [&](int x, int y, bool inside) -> std::optional<std::uint16_t> {
        if (!inside)
            return std::nullopt;
        const double level = interpolate(t, grey, x, y) / 4.0;
        // Close to a whole level a tiny rounding difference decides between two shades, so those
        // pixels are left out: 32.02 is skipped, while 32.5 must give level 32.
        if (std::fabs(level - std::round(level)) < 0.05)
            return std::nullopt;
        return shaded(7, static_cast<int>(level));
    });
}

// Order 0 draws the nearer polygon first, order 1 draws it last, and order 2 puts both at depth
// 100. Index 9 belongs to the nearer polygon in the first two rounds, so the colour left on the
// screen tells which one won.
TEST_F(SoftwareRasterizerTest, TheNearerPolygonWinsInEitherOrderAndEqualWordsKeepTheFirst)
{
    const Point t[3] = {{4.2f, 3.1f}, {58.7f, 8.2f}, {20.3f, 42.6f}};
    Material m = untextured;
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        raster.setMaterial(m);
        const float nearDepth = order == 2 ? 100.0f : 50.0f;
        // The index is set for each polygon before its setup, so two polygons in one queue can
        // differ in colour under the same material.
        const auto draw = [&](int index, float depth) {
            raster.setColourIndex(index);
            ASSERT_TRUE(raster.setupTriangle(vertex(t[0], depth, 130), vertex(t[1], depth, 130), vertex(t[2], depth, 130)));
        };
        if (order == 0) {
            draw(9, nearDepth);
            draw(7, 100.0f);
        } else {
            draw(7, 100.0f);
            draw(9, nearDepth);
        }
        // Both polygons are still queued here, so a single flush has to settle which one is
        // visible.
        raster.flush(15);
        // Order 2 draws two equal words: the one drawn first (7) stays.
        const std::uint16_t want = shaded(order == 2 ? 7 : 9, 32);
        checkPixels(t, [&](int, int, bool inside) -> std::optional<std::uint16_t> {
            return inside ? std::optional<std::uint16_t>(want) : std::nullopt;
        });
    }
}

// A backdrop in index 7 at depth 200 lies behind a textured triangle at depth 20 with the same
// outline. With bitmap 100, texel 254 lets the backdrop show; with bitmap 101, holding the same
// texels, it is drawn like any other index.
TEST_F(SoftwareRasterizerTest, TexturesRepeatAndKeyedTexelsLeaveThePixelBehind)
{
    // 8 x 4 texels, index 16 + x + 8 y, with texel 254 on the diagonal x == 2 y.
    std::vector<std::uint8_t> texels(32);
    // The ordinary texels run from 16 to 47, so none can be mistaken for the backdrop index 7 or
    // for the key 254.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            texels[static_cast<std::size_t>(y * 8 + x)] = static_cast<std::uint8_t>(x == 2 * y ? 254 : 16 + x + 8 * y);
    // The sizes are given as powers of two: 3 and 2 stand for 8 x 4 texels. The last argument is
    // false for the bitmap whose texel 254 is left out.
    source.add(100, 3, 2, texels, false);
    source.add(101, 3, 2, texels, true);
    const Point t[3] = {{2.4f, 1.3f}, {61.2f, 3.4f}, {6.6f, 45.1f}};
    // The coordinates go below 0 and above 1 so that the texture has to repeat in both directions.
    const double u[3] = {-0.3, 1.8, 0.2};
    const double v[3] = {0.1, 0.4, 2.6};
    for (const bool keyed : {true, false}) {
        SCOPED_TRACE(keyed);
        raster.setMaterial(untextured);
        raster.setColourIndex(7);
        ASSERT_TRUE(raster.setupTriangle(vertex(t[0], 200, 130), vertex(t[1], 200, 130), vertex(t[2], 200, 130)));
        Material textured;
        textured.bitmapId = keyed ? 100 : 101;
        raster.setMaterial(textured);
        ASSERT_TRUE(raster.setupTriangle(vertex(t[0], 20, 130, static_cast<float>(u[0]), static_cast<float>(v[0])),
                                         vertex(t[1], 20, 130, static_cast<float>(u[1]), static_cast<float>(v[1])),
                                         vertex(t[2], 20, 130, static_cast<float>(u[2]), static_cast<float>(v[2]))));
        raster.flush(15);
        checkPixels(t, [&](int x, int y, bool inside) -> std::optional<std::uint16_t> {
            if (!inside)
                return std::nullopt;
            // All three corners have the same depth, so the coordinates change linearly over the
            // screen and need no perspective correction.
            const double tu = interpolate(t, u, x, y) * 8;
            const double tv = interpolate(t, v, x, y) * 4;
            // Within 0.02 of a texel edge either neighbour may be picked, so such pixels are not
            // compared.
            if (std::fabs(tu - std::round(tu)) < 0.02 || std::fabs(tv - std::round(tv)) < 0.02)
                return std::nullopt;
            // Rounding down before masking makes negative coordinates repeat correctly: u of -0.3
            // is -2.4 texels, which floors to -3 and masks to column 5. Cutting towards zero would
            // give -2 and column 6.
            const int tx = static_cast<int>(std::floor(tu)) & 7;
            const int ty = static_cast<int>(std::floor(tv)) & 3;
            const int texel = texels[static_cast<std::size_t>(ty * 8 + tx)];
            return shaded(keyed && texel == 254 ? 7 : texel, 32);
        });
    }
}

// An unusable bitmap is reported by the triangle setup, which is where the caller has to look for
// the failure. Id 999 was never added to the source.
TEST_F(SoftwareRasterizerTest, TexturesThatCannotBeReadDrawNothing)
{
    // 256 x 4 texels need exactly these 1024 bytes, so the width is the only thing wrong with this
    // bitmap.
    source.add(102, 8, 2, std::vector<std::uint8_t>(1024), true); // wider than 128 texels
    // An 8 x 8 frame needs 64 bytes and only 10 are there.
    source.add(103, 3, 3, std::vector<std::uint8_t>(10), true);   // short frame
    for (int id : {102, 103, 999}) {
        Material m;
        m.bitmapId = static_cast<std::uint16_t>(id);
        raster.setMaterial(m);
        EXPECT_FALSE(raster.setupTriangle(vertex({1, 1}, 1, 130), vertex({30, 2}, 1, 130), vertex({3, 30}, 1, 130)));
    }
}

// The line from x 2 to x 30 at y 10 fills row 9 from column 2 to column 29: the right end is not
// included. The whole canvas is compared, so the line without length must leave no trace either.
TEST_F(SoftwareRasterizerTest, ThickLinesFillOneRowBetweenTheirEnds)
{
    raster.setColourIndex(7);
    // Each colour channel is 0x82, which is 130, and so gives level 32.
    raster.drawThickLine(2.0f, 10.0f, 30.0f, 10.0f, 0x828282);
    raster.drawThickLine(5.0f, 20.0f, 5.0f, 20.0f, 0x828282); // no length: nothing
    raster.flush(15);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(pixel(x, y), y == 9 && x >= 2 && x <= 29 ? shaded(7, 32) : shaded(0, 0)) << x << "," << y;
}

TEST_F(SoftwareRasterizerTest, MeshPolygonsAreProjectedThroughTheView)
{
    // A point lands at 32 + 32 * x / depth across and 24 - 32 * z / depth down. Vertex 1 at (-0.5,
    // 2, 0.5) therefore reaches (24, 16), the first corner expected below.
    view.focalX = 32;
    view.focalY = 32;
    view.centreX = 32;
    view.centreY = 24;
    // Camera space is x right, depth forward, z up; the identity view maps world to camera.
    const Vector3 vertices[] = {{9.0f, 9.0f, 9.0f}, {-0.5f, 2.0f, 0.5f}, {0.5f, 2.0f, 0.5f},
                                {-0.5f, 2.0f, -0.5f}, {0.5f, -1.0f, 0.5f}};
    DirectMeshTriangle polygon;
    for (int i = 0; i < 3; ++i) {
        // The corners use vertices 1 to 3, so vertex 0 with its far-off values would show up if
        // the indices were shifted.
        polygon.corners[i].vertex = i + 1;
        polygon.corners[i].colour[0] = polygon.corners[i].colour[1] = polygon.corners[i].colour[2] = 130;
    }
    raster.setMaterial(untextured);
    ASSERT_TRUE(raster.drawMeshPolygon(polygon, vertices));
    raster.flush(15);
    const Point t[3] = {{24, 16}, {40, 16}, {24, 32}};
    checkPixels(t, [&](int, int, bool inside) { return inside ? shaded(7, 32) : shaded(0, 0); });

    // Applies one change to a copy of the polygon that was just accepted, so the change alone
    // explains a refusal.
    const auto refused = [&](auto change) {
        DirectMeshTriangle p = polygon;
        change(p);
        return !raster.drawMeshPolygon(p, vertices);
    };
    EXPECT_TRUE(refused([](DirectMeshTriangle& p) { p.faceFlags = DirectMeshTriangle::NeverDrawn; }));
    EXPECT_TRUE(refused([](DirectMeshTriangle& p) { p.corners[1].vertex = 4; })); // behind the eye
    // The array has five vertices, so 5 is the first index past its end.
    EXPECT_TRUE(refused([](DirectMeshTriangle& p) { p.corners[2].vertex = 5; }));
    EXPECT_TRUE(refused([](DirectMeshTriangle& p) { p.corners[0].vertex = -1; }));
    // The flush above emptied the queue, so a count of 0 means that the refused polygons left
    // nothing behind in it.
    EXPECT_EQ(raster.polygonCount(), 0);
}

// The first frame goes into the tile store without reaching the canvas. The second frame is drawn
// in direct mode over the stored words, so their depths still hide what lies behind them. A third,
// empty flush shows that direct mode lasts for one frame only.
TEST_F(SoftwareRasterizerTest, TheTileStoreKeepsWordsThatTheDirectModeDrawsOver)
{
    constexpr std::uint16_t Untouched = 0xABAB;
    // Filling every byte with 0xAB makes each 16-bit pixel 0xABAB, the value of Untouched.
    std::memset(canvas.pixels, 0xAB, static_cast<std::size_t>(Width * Height * 2));
    const Point near[3] = {{4.2f, 3.1f}, {40.7f, 8.2f}, {10.3f, 30.6f}};
    const Point far[3] = {{20.4f, 12.3f}, {62.2f, 20.1f}, {24.6f, 46.2f}};
    const auto draw = [&](const Point (&t)[3], int index, float depth) {
        raster.setMaterial(untextured);
        raster.setColourIndex(index);
        ASSERT_TRUE(raster.setupTriangle(vertex(t[0], depth, 130), vertex(t[1], depth, 130), vertex(t[2], depth, 130)));
    };
    // Depth 10 and intensity 130 in the word's 18.14 layout, the low byte the colour index.
    const std::uint32_t nearWord = ((10u * 16384u + 130u * 64u) & ~0xFFu) | 7u;

    raster.tileOutput().setTileStore(true);
    draw(near, 7, 10.0f);
    raster.flush(15);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            ASSERT_EQ(pixel(x, y), Untouched) << x << "," << y;
            const auto inside = covers(near, x, y);
            // Some pixels have no definite coverage answer; they are still checked for an
            // untouched canvas, but not for their stored word.
            if (inside) {
                ASSERT_EQ(raster.tileOutput().storedWord(x, y), *inside ? nearWord : 0xFFFFC000u) << x << "," << y;
            }
        }

    // The farther triangle shows only where the stored one does not cover.
    raster.tileOutput().setTileStore(false);
    raster.tileOutput().setDirect(true);
    // At depth 20 this triangle must lose to the stored one at depth 10 wherever the two overlap.
    draw(far, 9, 20.0f);
    raster.flush(15);
    // The flush switches the direct mode off by itself, so it has to be set again for each frame
    // that needs it.
    EXPECT_FALSE(raster.tileOutput().direct());
    int compared = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const auto inNear = covers(near, x, y);
            const auto inFar = covers(far, x, y);
            if (!inNear || !inFar)
                continue;
            ASSERT_EQ(pixel(x, y), *inNear ? shaded(7, 32) : *inFar ? shaded(9, 32) : shaded(0, 0)) << x << "," << y;
            ++compared;
        }
    // Guards against a loop that skipped every pixel and so passed without comparing anything.
    EXPECT_GT(compared, 0);

    // Without the direct mode the next frame starts from the background again.
    raster.flush(15);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(pixel(x, y), shaded(0, 0)) << x << "," << y;
}

// Screen pixel (0, 0) belongs at canvas pixel (5, 3). Columns left of the origin and rows above it
// must keep their fill value, while the rest shows the picture moved by the origin.
TEST_F(SoftwareRasterizerTest, TheScreenStartsAtItsOriginInsideTheCanvas)
{
    constexpr int OriginX = 5;
    constexpr int OriginY = 3;
    std::memset(canvas.pixels, 0xAB, static_cast<std::size_t>(Width * Height * 2));
    raster.attachView(&view, &canvas, OriginX, OriginY);
    const Point t[3] = {{2.2f, 3.7f}, {61.1f, 12.3f}, {30.4f, 45.6f}};
    raster.setMaterial(untextured);
    ASSERT_TRUE(raster.setupTriangle(vertex(t[0], 10, 130), vertex(t[1], 10, 130), vertex(t[2], 10, 130)));
    raster.flush(15); // the screen reaches past the canvas: the sanitizer watches the bounds
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (x < OriginX || y < OriginY) {
                ASSERT_EQ(pixel(x, y), 0xABAB) << x << "," << y;
                continue;
            }
            // The triangle is given in screen coordinates, so the origin is taken off the canvas
            // position before its coverage is computed.
            const auto inside = covers(t, x - OriginX, y - OriginY);
            if (inside) {
                ASSERT_EQ(pixel(x, y), *inside ? shaded(7, 32) : shaded(0, 0)) << x << "," << y;
            }
        }
}

TEST(SoftwareRasterizerTiles, ScreenSizesGiveTheirTileCountsAndNothingIsWrittenOffTheCanvas)
{
    SoftwareRasterizer raster;
    // Tiles are 16 pixels on a side: 640 / 16 is 40 and 480 / 16 is 30.
    raster.setScreenSize(640, 480);
    EXPECT_EQ(raster.tileColumns(), 40);
    EXPECT_EQ(raster.tileRows(), 30);
    Canvas canvas;
    ASSERT_EQ(canvas.create(40, 20, 8, nullptr, 0), 1);
    raster.attachView(nullptr, &canvas);
    // A size of 5000 would need more than 300 tiles each way; the counts stop at 41 and 31. The
    // screen is then far larger than the 40 x 20 canvas, and most tiles of the triangle below lie
    // outside it.
    raster.setScreenSize(5000, 5000);
    EXPECT_EQ(raster.tileColumns(), 41);
    EXPECT_EQ(raster.tileRows(), 31);
    Material m;
    m.flags = SoftwareRasterizer::MaterialUntextured;
    raster.setMaterial(m);
    SoftwareVertex v[3];
    v[1].x = 600;
    v[2].y = 400;
    EXPECT_TRUE(raster.setupTriangle(v[0], v[1], v[2]));
    raster.flush(15); // the sanitizer watches the canvas bounds
}

} // namespace
