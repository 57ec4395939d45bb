/*
 * Drives the Glide entry points the way a game would: open the screen, download textures, set
 * combine modes, draw and read 16-bit pixels back. The fixture opens a 320 x 200 window for each
 * test and closes it afterwards, and the tests set what they need on top of its few defaults.
 * Expected colours are written as 8-bit channels and reduced to 5-6-5 by rgb565, so comparisons
 * are exact. The simulated hardware's settings are shared, so they are reset before and after each
 * test.
 */
#include "platform/gfx/Glide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace gfx::glide;

namespace {

class GlideDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        hardware().reset();
        GrHwConfiguration hw;
        ASSERT_TRUE(grSstQueryBoards(&hw));
        ASSERT_EQ(hw.numSst, 1);
        grGlideInit();
        grSstSelect(0);
        ASSERT_TRUE(grSstWinOpen(0, 0, 0, 0, 0, 2, 1)) << "no OpenGL 3.3 context";
        grDepthBufferMode(0);
        grAlphaBlendFunction(4, 0, 4, 0);
    }
    void TearDown() override
    {
        // The window is closed before the library is shut down, the reverse of SetUp.
        grSstWinClose();
        grGlideShutdown();
        hardware().reset();
    }

    // A white vertex with reciprocal w of 1, so texture coordinates are not altered by perspective
    // and a modulated texture keeps its colour.
    static GrVertex vertex(float x, float y, float s, float t)
    {
        GrVertex v;
        v.x = x, v.y = y, v.z = 0.5f;
        v.r = v.g = v.b = v.a = 255.0f;
        v.oow = 1.0f;
        v.tmuvtx[0] = {s, t, 1.0f};
        return v;
    }
    // A quad over the whole 320 x 200 screen, texture coordinates over 0..256.
    static void drawScreenQuad()
    {
        // One pixel larger than the screen on every side, so the edge pixels are covered whatever
        // the fill rule. The range 0 to 256 spans a whole texture of any size.
        const GrVertex v[4] = {vertex(-1, -1, 0, 0), vertex(321, -1, 256, 0), vertex(321, 201, 256, 256),
                               vertex(-1, 201, 0, 256)};
        grDrawPolygonVertexList(4, v);
    }
    static std::uint16_t pixel(int x, int y)
    {
        std::uint16_t p = 0;
        EXPECT_TRUE(grLfbReadRegion(kBufferBack, std::uint32_t(x), std::uint32_t(y), 1, 1, 2, &p));
        return p;
    }
    // Low bits are cut off, not rounded: (255, 128, 64) gives 31, 32 and 8, packed as 0xFC08.
    static std::uint16_t rgb565(int r, int g, int b) { return std::uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); }
};

TEST_F(GlideDevice, EveryExportIsFoundUnlessMissing)
{
    // The number after @ is the size of the arguments in bytes, here three 4-byte pointers. The
    // lookup must match the full name, so the same function with @16 is not found.
    EXPECT_NE(procAddress("_grDrawTriangle@12"), nullptr);
    EXPECT_NE(procAddress("_grGlideSetState@4"), nullptr);
    EXPECT_EQ(procAddress("_grDrawTriangle@16"), nullptr);
    hardware().missingExport = "_grDrawTriangle@12";
    EXPECT_EQ(procAddress("_grDrawTriangle@12"), nullptr);
}

TEST_F(GlideDevice, ClearSwapAndRegionReads)
{
    grBufferClear(0x00FF8040, 255, 0xFFFF);
    EXPECT_EQ(pixel(0, 0), rgb565(255, 128, 64));
    grBufferSwap(0);
    std::uint16_t p = 0;
    ASSERT_TRUE(grLfbReadRegion(kBufferFront, 319, 199, 1, 1, 2, &p));
    EXPECT_EQ(p, rgb565(255, 128, 64));
    // Two pixels from column 319 would reach column 320, and the read is refused instead of
    // shortened.
    EXPECT_FALSE(grLfbReadRegion(kBufferFront, 319, 199, 2, 1, 4, &p)) << "beyond the screen";
}

TEST_F(GlideDevice, DownloadReplacesWhatItOverlapsAndChromaKeyPunchesHoles)
{
    // An 8 x 8 palette texture: left half index 1, right half index 254.
    std::vector<std::uint32_t> palette(256, 0);
    palette[1] = 0x0000FF00;
    palette[254] = 0x00FF00FF;
    grTexDownloadTable(0, 2, palette.data());
    std::vector<std::uint8_t> texels(64);
    // i % 8 is the column, so every row holds four texels of index 1 followed by four of index
    // 254.
    for (int i = 0; i < 64; ++i)
        texels[std::size_t(i)] = (i % 8) < 4 ? 1 : 254;
    GrTexInfo info{5, 5, 3, kTexPalette8, texels.data()};
    EXPECT_EQ(grTexTextureMemRequired(3, &info), 64u);
    // At one byte per texel the texture fills 0x100 to 0x13F, the range the later download partly
    // overwrites.
    grTexDownloadMipMap(0, 0x100, 3, &info);
    grTexSource(0, 0x100, 3, &info);
    grTexCombineFunction(0, 1);
    grTexFilterMode(0, 0, 0);
    grColorCombine(3, 1, 0, 1, 0);
    grAlphaCombine(1, 0, 0, 2, 0);
    grBufferClear(0x000000FF, 255, 0xFFFF);
    drawScreenQuad();
    EXPECT_EQ(pixel(40, 100), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(280, 100), rgb565(255, 0, 255));

    // The key is a colour, not an index: it matches what palette entry 254 yields. The blue clear
    // then shows through in the right half.
    grChromakeyValue(0x00FF00FF);
    grChromakeyMode(1);
    grBufferClear(0x000000FF, 255, 0xFFFF);
    drawScreenQuad();
    EXPECT_EQ(pixel(40, 100), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(280, 100), rgb565(0, 0, 255)) << "keyed texels are holes";
    grChromakeyMode(0);

    // A 16-bit texture downloaded over the second half of the first replaces what is drawn.
    std::vector<std::uint8_t> red(2 * 16, 0);
    for (int i = 0; i < 16; ++i)
        red[std::size_t(2 * i + 1)] = 0xF8;
    GrTexInfo small{6, 6, 3, kTexRgb565, red.data()};
    // 32 bytes from 0x120 replace rows 4 to 7 of the first texture, which is still the source.
    // They are read as palette indices 0x00 and 0xF8, both of which have black entries, so the
    // lower half turns black and the upper half stays green.
    grTexDownloadMipMap(0, 0x120, 3, &small);
    grBufferClear(0, 255, 0xFFFF);
    drawScreenQuad();
    EXPECT_EQ(pixel(40, 20), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(40, 180), rgb565(0, 0, 0)) << "the bottom rows now read the new bytes as index 0";
}


TEST_F(GlideDevice, MipMappedTexturesSampleTheSmallerLevelWhenShrunk)
{
    // 8 x 8 red over 4 x 4 green, drawn into 4 x 4 pixels.
    std::vector<std::uint8_t> chain;
    // Texels are stored low byte first: 00 F8 is 0xF800, pure red, and E0 07 below is 0x07E0, pure
    // green. The larger level comes first in the chain.
    for (int i = 0; i < 64; ++i)
        chain.insert(chain.end(), {0x00, 0xF8});
    for (int i = 0; i < 16; ++i)
        chain.insert(chain.end(), {0xE0, 0x07});
    GrTexInfo info{6, 5, 3, kTexRgb565, chain.data()};
    grTexDownloadMipMap(0, 0, 3, &info);
    grTexSource(0, 0, 3, &info);
    grTexFilterMode(0, 0, 0);
    grColorCombine(3, 1, 0, 1, 0);
    grAlphaCombine(1, 0, 0, 2, 0);
    // Eight texels across four pixels is two texels per pixel, which calls for exactly one level
    // down, the 4 x 4 green one.
    const GrVertex v[4] = {vertex(0, 0, 0, 0), vertex(4, 0, 256, 0), vertex(4, 4, 256, 256), vertex(0, 4, 0, 256)};
    grBufferClear(0, 255, 0xFFFF);
    grDrawPolygonVertexList(4, v);
    EXPECT_EQ(pixel(1, 1), rgb565(255, 0, 0)) << "mip-mapping off: the full-size level";
    // The texture and the vertices stay the same, so the change from red to green can come only
    // from this mode.
    grTexMipMapMode(0, 1, 0);
    grBufferClear(0, 255, 0xFFFF);
    grDrawPolygonVertexList(4, v);
    EXPECT_EQ(pixel(1, 1), rgb565(0, 255, 0));
}

// One batch of more vertices than the layer's vertex stream holds at first: the stream grows and
// the first and last triangles of the batch both land.
TEST_F(GlideDevice, ABatchLargerThanTheVertexStreamDrawsWhole)
{
    grColorCombine(1, 0, 0, 0, 0); // the vertex colour
    grBufferClear(0, 0, 0);
    auto coloured = [](float x, float y, float r, float g, float b) {
        GrVertex v = vertex(x, y, 0, 0);
        v.r = r, v.g = g, v.b = b;
        return v;
    };
    const GrVertex red[3] = {coloured(0, 0, 255, 0, 0), coloured(100, 0, 255, 0, 0), coloured(0, 100, 255, 0, 0)};
    const GrVertex blue[3] = {coloured(320, 200, 0, 0, 255), coloured(220, 200, 0, 0, 255),
                              coloured(320, 100, 0, 0, 255)};
    // All three corners of each filler triangle are this one point, so they take up room in the
    // batch but must never put green on the screen.
    const GrVertex dot = coloured(160, 100, 0, 255, 0);
    grDrawTriangle(&red[0], &red[1], &red[2]);
    // Empty triangles: 150,000 vertices in all, 4.6 MB in the layer's form.
    for (int i = 0; i < 50000; ++i)
        grDrawTriangle(&dot, &dot, &dot);
    grDrawTriangle(&blue[0], &blue[1], &blue[2]);
    EXPECT_EQ(pixel(10, 10), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(310, 190), rgb565(0, 0, 255));
    // Neither corner triangle reaches this pixel. Any colour here would mean that vertices were
    // mixed up while the stream grew.
    EXPECT_EQ(pixel(160, 40), rgb565(0, 0, 0));
}

} // namespace
