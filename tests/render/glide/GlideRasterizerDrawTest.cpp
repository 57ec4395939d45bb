// Draws through the Glide back end on the headless device and reads the pixels back.

#include "render/GlideRasterizer.h"

#include "platform/gfx/Glide.h"
#include "render/FogTable.h"
#include "render/GlideEntryPoints.h"
#include "render/GlideTextureCache.h"
#include "render/Material.h"
#include "tests/render/glide/FakeBitmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using gfx::glide::hardware;

struct Rgb {
    int r, g, b;
};

// Each test starts on a 320 x 200 16-bit screen cleared to blue, with the depth buffer on and the
// fixture's bitmaps as texture source. Tests set a material, draw through quad() or the
// rasterizer, flush where drawing is deferred, then compare pixel() with screen().
class GlideDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulated hardware and the entry point table are shared by all tests in the program,
        // so both are put back first; a board count or missing export set by another test would
        // otherwise carry over.
        hardware().reset();
        glideEntryPoints.unload();
        raster = std::make_unique<GlideRasterizer>();
        raster->setBitmapSource(&bitmaps);
        raster->setTextureSource(&bitmaps);
        // Entries are 0x00RRGGBB: 1 is (192, 64, 32) and 254 is magenta, which no expected
        // background has, so a keyed texel drawn by mistake stands out.
        std::array<std::uint32_t, 256> palette{};
        palette[1] = 0x00C04020;
        palette[254] = 0x00FF00FF;
        raster->setGamePalette(palette);
        raster->setFarClipDistance(1000.0f);
        // A fatal failure here leaves SetUp and gtest skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(raster->init(320, 200, 16)) << "no OpenGL 3.3 context";
        raster->setView(&view);
        raster->enableDepthBuffer(2);
        raster->setDepthCompare(3);
        raster->setDepthWrite(true);
        // The clear takes its colour from the fog table, so this blue is the background that tests
        // expect wherever nothing was drawn.
        raster->fogTable()->setFogColour(0x000000FF);
        raster->clear(255, 0xFFFF);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the rasterizer goes while the entry points are still
        // loaded.
        raster.reset();
        glideEntryPoints.unload();
        hardware().reset();
    }

    // A screen quad from (x0, y0) to (x1, y1) at a depth, in one colour, texture over 0..1.
    void quad(float x0, float y0, float x1, float y1, float depth, Rgb c, float alpha)
    {
        RasterVertex v[4];
        // The corners run round the outline, (x0, y0), (x1, y0), (x1, y1), (x0, y1), and u and v
        // follow them, so the texture's first row lies along y0.
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].depth = depth;
            v[i].red = float(c.r), v[i].green = float(c.g), v[i].blue = float(c.b), v[i].alpha = alpha;
            v[i].u = us[i], v[i].v = vs[i];
        }
        // The polygon takes whatever material was set last, so setMaterial has to come before
        // quad().
        raster->emitPolygon(4, v, alpha, 0);
    }
    static Rgb pixel(int x, int y)
    {
        std::uint16_t p = 0;
        // Buffer 1 is the back buffer, so a pixel must be read before showFrame() swaps it away.
        // The 2 is the stride in bytes of a one-pixel row.
        EXPECT_TRUE(glideEntryPoints.grLfbReadRegion(1, std::uint32_t(x), std::uint32_t(y), 1, 1, 2, &p));
        return {(p >> 11) << 3, ((p >> 5) & 0x3F) << 2, (p & 0x1F) << 3};
    }
    // The colour as a 5-6-5 screen holds it.
    static Rgb screen(double r, double g, double b)
    {
        // Rounds, then clears the bits the screen cannot hold: (200, 100, 50) becomes (200, 100,
        // 48). pixel() also leaves the low bits at zero, so the two compare directly.
        auto q = [](double v, int bits) { return (int(std::lround(v)) >> (8 - bits)) << (8 - bits); };
        return {q(r, 5), q(g, 6), q(b, 5)};
    }
    static void expectNear(Rgb got, Rgb want)
    {
        // The tolerance is one step of each channel, 8 for five bits and 4 for six, so a blend
        // that rounds the other way still passes.
        EXPECT_NEAR(got.r, want.r, 8) << "red";
        EXPECT_NEAR(got.g, want.g, 4) << "green";
        EXPECT_NEAR(got.b, want.b, 8) << "blue";
    }

    // The rasterizer holds pointers to the bitmaps and the view, so both are declared before it
    // and outlive it.
    FakeBitmaps bitmaps;
    RasterView view;
    std::unique_ptr<GlideRasterizer> raster;
};

TEST_F(GlideDraw, UntexturedAndTexturedQuads)
{
    Material flat;
    raster->setMaterial(flat);
    quad(10, 10, 100, 100, 100, {200, 100, 50}, 255);
    expectNear(pixel(50, 50), screen(200, 100, 50));
    expectNear(pixel(150, 50), screen(0, 0, 255)); // the clear colour is the fog colour

    // Texture times vertex colour: a 16-bit texel of (248, 252, 0) under vertex (128, 255, 255).
    bitmaps.add(100, solidBitmap(3, 0, 0xFFE0));
    Material textured;
    textured.bitmapId = 100;
    raster->setMaterial(textured);
    quad(150, 10, 250, 100, 100, {128, 255, 255}, 255);
    // Red is 248 * 128 / 255 = 124.5, which the screen holds as 120; green and blue are multiplied
    // by one.
    expectNear(pixel(200, 50), screen(248.0 * 128 / 255, 252, 0));
    EXPECT_EQ(raster->textureCache()->sizeClass(7).blocksInUse, 1) << "8 x 8 at 16 bits is class 7";

    // The screenshot is the front buffer as a bottom-up 24-bit TGA.
    raster->showFrame();
    const char* name = "glide-shot-test.tga";
    ASSERT_TRUE(raster->saveScreenshot(name));
    std::ifstream in(name, std::ios::binary);
    // Read whole into memory, so the file can be removed before any check that might end the test.
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    std::remove(name);
    ASSERT_EQ(file.size(), 18u + 320 * 200 * 3);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], 24);
    // Rows are stored from the bottom, so screen row 50 is file row 149, and the pixel starts at
    // 18 + (149 * 320 + 50) * 3 = 143208. Its bytes are blue, green, red.
    const std::size_t at = 18 + (std::size_t(199 - 50) * 320 + 50) * 3; // screen row 50
    EXPECT_EQ((Rgb{file[at + 2], file[at + 1], file[at]}.r), screen(200, 100, 50).r);
}

// The display's ramp: what a swap shows is round(255 * (c / 255) ^ (1 / gamma)) of what was drawn,
// while reads of the buffers and screenshots keep the drawn values.
TEST_F(GlideDraw, GammaShapesTheShownFrameOnly)
{
    // The same colour as 0x00C86430 below. Each value fits its 5-6-5 channel exactly, so any
    // difference in the shown frame comes from the ramp and not from lost bits.
    const int drawn[3] = {200, 100, 48};
    raster->fogTable()->setFogColour(0x00C86430);
    raster->clear(255, 0xFFFF);
    struct Case {
        float gamma;
        const char* what;
    };
    // For the drawn red of 200, a gamma of 1.8 shows 223, 0.6 shows 170 and 1.0 shows 200.
    for (const Case c : {Case{1.8f, "brightened"}, Case{0.6f, "darkened"}, Case{1.0f, "unchanged"}}) {
        raster->setGamma(c.gamma, 1, 1);
        // The swap in the previous round took the drawn buffer away, so every round clears again
        // before showing.
        raster->clear(255, 0xFFFF);
        raster->showFrame();
        std::uint32_t shown = 0;
        ASSERT_TRUE(gfx::glide::readShownRegion(60, 40, 1, 1, &shown)) << c.what;
        const int got[3] = {int(shown >> 16 & 0xFF), int(shown >> 8 & 0xFF), int(shown & 0xFF)};
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(got[ch], std::lround(255.0 * std::pow(drawn[ch] / 255.0, 1.0 / c.gamma)), 1)
                << c.what << " channel " << ch;
        // Buffer 0 is the front buffer: it has been swapped in, yet must still hold the drawn
        // colour without the ramp.
        std::uint16_t front = 0;
        ASSERT_TRUE(glideEntryPoints.grLfbReadRegion(0, 60, 40, 1, 1, 2, &front));
        EXPECT_EQ(front, std::uint16_t((200 >> 3) << 11 | (100 >> 2) << 5 | 48 >> 3)) << c.what;
    }
    // A gamma of 0 is no ramp: the card keeps the last one.
    raster->setGamma(2.0f, 1, 1);
    // If this call replaced the ramp with a plain one, red would show as 200 and not as the 226
    // that a gamma of 2 gives.
    raster->setGamma(0.0f, 1, 1);
    raster->clear(255, 0xFFFF);
    raster->showFrame();
    std::uint32_t shown = 0;
    ASSERT_TRUE(gfx::glide::readShownRegion(0, 0, 1, 1, &shown));
    EXPECT_NEAR(int(shown >> 16), std::lround(255.0 * std::sqrt(200 / 255.0)), 1);
}

TEST_F(GlideDraw, ColourKeyedTexelsAreHoles)
{
    FakeBitmap keyed;
    keyed.texels16 = false;
    keyed.keyed = true;
    keyed.colourKey = 0xFFFF; // widens to 0xFFFF...: entry 254 takes the key
    // In every row the left four texels are entry 1 and the right four the keyed entry 254.
    // Stretched over 320 pixels, the border falls at x = 160, between the two pixels read below.
    for (int i = 0; i < 64; ++i)
        keyed.texels.push_back((i % 8) < 4 ? 1 : 254);
    bitmaps.add(101, keyed);
    Material m;
    m.bitmapId = 101;
    raster->setMaterial(m);
    quad(0, 0, 320, 200, 100, {255, 255, 255}, 255);
    expectNear(pixel(60, 100), screen(0xC0, 0x40, 0x20));
    expectNear(pixel(260, 100), screen(0, 0, 255));
}

TEST_F(GlideDraw, TranslucentOverOpaqueAfterTheFlush)
{
    Material opaque;
    raster->setMaterial(opaque);
    quad(0, 0, 320, 200, 500, {255, 0, 0}, 255);
    Material glass;
    glass.alpha = 128;
    raster->setMaterial(glass);
    quad(50, 50, 150, 150, 100, {0, 255, 0}, 128);
    expectNear(pixel(100, 100), screen(255, 0, 0)); // translucent waits for the flush
    // An opaque-only flush between passes keeps the waiting vertices.
    raster->flush(Rasterizer::FlushOpaqueList);
    // Only the glass quad's four vertices are left; the opaque quad holds none.
    EXPECT_EQ(raster->vertexStoreInUse(), 4);
    raster->setMaterial(opaque);
    quad(200, 0, 320, 200, 400, {255, 0, 0}, 255);
    raster->flush(15);
    const double a = 128.0 / 255.0;
    // Half green over red: red 127 is held as 120 and green is 128. The second opaque quad starts
    // at x = 200 and does not touch this pixel.
    expectNear(pixel(100, 100), screen(255 * (1 - a), 255 * a, 0));
    EXPECT_EQ(raster->vertexStoreInUse(), 0);
}

TEST_F(GlideDraw, TableFogMixesTheFogColour)
{
    raster->fogTable()->setFogColour(0x00FF0000);
    raster->fogTable()->setFogConstant(128);
    raster->fogTable()->enableFog(true);
    Material flat;
    raster->setMaterial(flat);
    quad(0, 0, 320, 200, 300, {0, 0, 255}, 255);
    const double f = 128.0 / 255.0;
    // With f = 0.502 the blue quad turns into red 128 and blue 127, the latter held as 120.
    expectNear(pixel(100, 100), screen(255 * f, 0, 255 * (1 - f)));

    // An overbright request: drawn at once in the fog, then added in its specular colour at the
    // end of the flush, where the added fog mode gives colour x (1 - f) without the fog colour.
    RasterVertex v[3];
    const float xs[3] = {200, 300, 200}, ys[3] = {150, 150, 199};
    for (int i = 0; i < 3; ++i) {
        v[i].x = xs[i], v[i].y = ys[i], v[i].depth = 200;
        v[i].specularGreen = 255;
        // One flagged vertex is enough to make the whole triangle overbright.
        v[i].overbright = i == 0;
    }
    raster->setMaterial(flat);
    raster->queueTriangle(v[0], v[1], v[2], Rasterizer::DrawToFarClip);
    raster->flush(15);
    // The fogged first pass replaces the quad's blue with red 128; the added pass brings green
    // 127, held as 124.
    expectNear(pixel(215, 160), screen(255 * f, 255 * (1 - f), 0));
}

TEST_F(GlideDraw, TranslucentBinsDrawFarthestFirst)
{
    view.farClip = 1000.0f;
    // Needed before anything is queued, since the far clip has just changed. At 31 / 1000 the
    // depths 10, 500 and 900 scale to 0.31, 15.5 and 27.9, so each quad gets a bin of its own.
    raster->flush(15); // the bin scale follows the view's far clip: 31 / 1000
    Material glass;
    glass.alpha = 128;
    const Rgb colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Queued nearest first, the reverse of the order wanted, so drawing in order of submission
    // would fail the test.
    const float depths[3] = {10, 500, 900};
    for (int i = 0; i < 3; ++i) {
        raster->setMaterial(glass);
        quad(100, 50, 200, 150, depths[i], colours[i], 128);
    }
    raster->flush(15);
    // Over the clear colour (blue): blue at 900, green at 500, red at 10, in that order.
    const double a = 128.0 / 255.0;
    double r = 0, g = 0, b = 255;
    for (int i = 2; i >= 0; --i) {
        r = r * (1 - a) + colours[i].r * a;
        g = g * (1 - a) + colours[i].g * a;
        b = b * (1 - a) + colours[i].b * a;
    }
    // The blend ends at about (128, 64, 63): the nearest quad, red, weighs most.
    expectNear(pixel(150, 100), screen(r, g, b));
}

TEST_F(GlideDraw, WireFillCaptureAndTextureScales)
{
    const std::uint32_t yellow = 0x00FFFF00;
    raster->setFillMode(2, &yellow);
    Material flat;
    raster->setMaterial(flat);
    RasterVertex v[3];
    const float xs[3] = {10, 300, 10}, ys[3] = {10, 10, 190};
    for (int i = 0; i < 3; ++i)
        v[i].x = xs[i], v[i].y = ys[i], v[i].depth = 100;
    raster->emitTriangle(v[0], v[1], v[2], 255);
    // This pixel lies on the top edge; the next one is inside the triangle and keeps the clear
    // colour, since only the outline is drawn.
    expectNear(pixel(150, 10), screen(255, 255, 0));
    expectNear(pixel(50, 50), screen(0, 0, 255));
    raster->setFillMode(0);

    const std::vector<std::uint8_t> shot = raster->captureScreen(true);
    ASSERT_EQ(shot.size(), 2u * 320 * 200 + 4 * 200 + 44);
    // Builds a little-endian word byte by byte, so it needs no alignment within the capture.
    auto word = [&shot](std::size_t at) {
        return std::uint32_t(shot[at]) | std::uint32_t(shot[at + 1]) << 8 | std::uint32_t(shot[at + 2]) << 16 |
               std::uint32_t(shot[at + 3]) << 24;
    };
    EXPECT_EQ(word(0), 320u);
    EXPECT_EQ(word(16), 1u | 9u << 12 | 8u << 16);
    EXPECT_EQ(word(24), 0x60000400u);
    // The table of row offsets starts at byte 44 and its entries count from byte 24. Row 10 has
    // its entry at byte 84, and x = 150 lies 300 bytes into the row.
    const std::size_t row10 = 24 + word(24 + 20 + 4 * 10);
    const std::uint16_t texel = std::uint16_t(shot[row10 + 300] | shot[row10 + 301] << 8); // x = 150
    EXPECT_EQ(texel, 0xFFE0);

    // The longer side spans 256 texture units.
    FakeBitmap wide = solidBitmap(6, 0, 0);
    // Only the declared size becomes 256 x 64; the texels stay those of a 64 x 64 bitmap, and
    // nothing is drawn with them here.
    wide.log2Width = 8;
    bitmaps.add(102, wide);
    Material m;
    m.bitmapId = 102;
    raster->setMaterial(m);
    EXPECT_EQ(raster->currentBucket()->sScale, 256);
    EXPECT_EQ(raster->currentBucket()->tScale, 64);
}

// Debug drawing: each texel of an 8-bit texture is a point of its palette colour at its position.
TEST_F(GlideDraw, TexturePointsTakeTheirPaletteColours)
{
    const std::uint8_t texels[8] = {1, 254, 1, 254, 254, 1, 254, 1}; // 4 x 2
    raster->setFillMode(2); // point sampling
    // The sizes are passed as log2 values: 2 and 1 for 4 x 2.
    raster->drawTexturePoints(texels, 2, 1);
    expectNear(pixel(0, 0), screen(0xC0, 0x40, 0x20));
    expectNear(pixel(1, 0), screen(0xFF, 0x00, 0xFF));
    expectNear(pixel(0, 1), screen(0xFF, 0x00, 0xFF));
    expectNear(pixel(3, 1), screen(0xC0, 0x40, 0x20));
    expectNear(pixel(4, 0), screen(0, 0, 255)); // nothing beyond the texture
    // The point (640, 480) itself still counts as on screen, even in this 320 x 200 mode, while a
    // third value of 0 or a negative x does not.
    EXPECT_TRUE(GlideRasterizer::onScreen(640, 480, 1));
    EXPECT_FALSE(GlideRasterizer::onScreen(320, 240, 0));
    EXPECT_FALSE(GlideRasterizer::onScreen(-1, 240, 5));
}

TEST(GlideInit, MissingEntryPointFailsCleanly)
{
    hardware().reset();
    glideEntryPoints.unload();
    hardware().missingExport = "_grTexSource@16";
    {
        GlideRasterizer raster;
        EXPECT_FALSE(raster.init(640, 480, 16));
        EXPECT_EQ(glideEntryPoints.found, 26) << "the lookup stops at the first missing name";
        EXPECT_EQ(glideEntryPoints.grTexDownloadMipMap, nullptr);
        // After a failed init these calls must do no harm; the test passes by getting through them
        // without a crash.
        Material m;
        raster.setMaterial(m);
        raster.clear(255, 0xFFFF);
        raster.setGamma(1.5f, 1, 1);
        raster.showFrame();
    }
    glideEntryPoints.unload();
    // Brings the missing export back, so that the second init can fail only for want of a board.
    hardware().reset();
    hardware().boards = 0;
    GlideRasterizer noBoard;
    EXPECT_FALSE(noBoard.init(640, 480, 16));
    glideEntryPoints.unload();
    hardware().reset();
}

TEST(GlideInit, DisplayModesAndGamma)
{
    hardware().reset();
    glideEntryPoints.unload();
    // Declared before the rasterizer, whose write callback holds a reference to it.
    std::string written;
    GlideRasterizer raster;
    raster.setGammaSettings([] { return std::string("1.25"); }, [&](const std::string& t) { written = t; });
    // A mode of 1152 x 864 at 32 bits is accepted but opens as 640 x 480 at 16.
    ASSERT_TRUE(raster.init(1152, 864, 32));
    EXPECT_EQ(raster.screenWidth(), 640);
    EXPECT_EQ(raster.screenHeight(), 480);
    EXPECT_EQ(raster.screenDepth(), 16);
    EXPECT_FLOAT_EQ(gfx::glide::currentGamma(), 1.25f);
    raster.setGammaSettings([] { return std::string("bright"); }, [&](const std::string& t) { written = t; });
    // The mode change asks the new reader for the gamma again, which is how the unusable text
    // takes effect.
    raster.setDisplayMode(320, 200, 16);
    EXPECT_FLOAT_EQ(gfx::glide::currentGamma(), 1.0f) << "a setting that is no gamma value gives 1.0";
    EXPECT_EQ(raster.screenWidth(), 320);
    EXPECT_TRUE(gfx::glide::windowOpen());
    raster.setGamma(25, 1, 1);
    // Neither this call nor the init and mode change before it has written the setting.
    EXPECT_EQ(written, "");
    raster.setGamma(1.5f, 0, 0);
    EXPECT_EQ(written, " 1.5000");
    raster.Sleep();
    EXPECT_FALSE(gfx::glide::windowOpen());
    // Sleep drops the texture cache and Wake makes one again, so a pointer to it must not be kept
    // across the two.
    EXPECT_EQ(raster.textureCache(), nullptr);
    raster.Wake();
    EXPECT_TRUE(gfx::glide::windowOpen());
    EXPECT_NE(raster.textureCache(), nullptr);
    glideEntryPoints.unload();
}

} // namespace
