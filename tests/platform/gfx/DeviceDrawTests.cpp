// Draws through the device and reads the back buffer: colours, depth, keyed textures, blending
// and fog, against the values the states define.

#include "tests/platform/gfx/GfxFixture.h"

#include "platform/gfx/detail/PixelCodec.h"

namespace gfxtest {
namespace {

using namespace gfx;

// Opaque half-strength blue, which reads back as (0, 0, 128). The tests expect that triple
// wherever nothing was drawn, so a change here has to be carried into those expectations.
constexpr std::uint32_t kClearColour = 0xFF000080u;

// Scene brackets for the tests below. The ASSERT macros inside these helpers return only from the
// helper, so a failed begin is reported but the test body still runs on.
class DeviceDraw : public GfxFixture {
protected:
    // Opens the scene, then clears colour and resets depth to 1.0, the far end, so that the first
    // quad at any z used here passes the depth test. Render states are not reset: what a test set
    // before begin still holds after it.
    void begin()
    {
        ASSERT_EQ(device->beginScene(), kOk);
        ASSERT_EQ(device->clear(0, nullptr, kClearTarget | kClearZBuffer, kClearColour, 1.0f, 0), kOk);
    }
    void end() { ASSERT_EQ(device->endScene(), kOk); }
};

// The tolerance is an absolute difference per channel. The default of 0 demands exact values, and
// the blending and fog tests pass 1 to leave room for rounding.
void expectRgb(const Rgb& got, int r, int g, int b, int tolerance = 0)
{
    EXPECT_NEAR(got.r, r, tolerance);
    EXPECT_NEAR(got.g, g, tolerance);
    EXPECT_NEAR(got.b, b, tolerance);
}

TEST_F(DeviceDraw, UntexturedFansListsAndLinesKeepTheirColours)
{
    begin();
    draw(Primitive::TriangleFan, quad(8, 8, 24, 24, 0.5f, 0xFFFF0000u));
    const auto green = quad(32, 8, 56, 40, 0.5f, 0xFF00FF00u);
    // Two triangles sharing the diagonal from corner 0 to corner 2, which matches the corner order
    // that quad returns.
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(device->drawIndexedPrimitive(Primitive::TriangleList, kFvfScreenVertex, green.data(), 4, indices, 6, 0),
              kOk);
    // Row 44 lies below both quads, which end at y = 24 and y = 40, so the pixel read at (20, 44)
    // can get its white only from the line.
    const std::vector<ScreenVertex> line = {{2, 44, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
                                            {60, 44, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0}};
    draw(Primitive::LineList, line);
    end();
    expectRgb(pixel(16, 16), 255, 0, 0);
    expectRgb(pixel(40, 20), 0, 255, 0);
    expectRgb(pixel(20, 44), 255, 255, 255);
    expectRgb(pixel(4, 30), 0, 0, 128);
    // Pixel centres sit at whole coordinates: x = 8 is inside, x = 24 outside.
    expectRgb(pixel(8, 16), 255, 0, 0);
    expectRgb(pixel(24, 16), 0, 0, 128);
}

// Draws of up to 65535 vertices and a long index list each: the layer's vertex and index streams
// fill and start over several times in one scene, and every quad keeps its own vertices and colour.
TEST_F(DeviceDraw, QuadsKeepTheirVerticesWhileTheStreamsStartOver)
{
    begin();
    const std::uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (int i = 0; i < 6; ++i) {
        // Columns are 10 pixels apart and 8 wide, leaving a gap of 2. The last one covers 50 to 58
        // and still fits the 64-pixel screen.
        const float x = float(i * 10);
        // A list quad, then empty triangles up to the largest vertex count a draw takes.
        std::vector<ScreenVertex> list = quad(x, 0, x + 8, 8, 0.5f, colours[i]);
        // quad returns four corners in fan order, but a triangle list needs three vertices per
        // triangle, so the corners are spelled out as 0, 1, 2 and 0, 2, 3.
        list = {list[0], list[1], list[2], list[0], list[2], list[3]};
        // The count is rounded down to whole triangles; 65535 is 3 * 21845, so nothing is lost.
        // Each padding triangle repeats one corner three times, has no area and leaves the picture
        // alone.
        list.resize(65535 - 65535 % 3, list[0]);
        draw(Primitive::TriangleList, list);
        // An indexed quad below it in the next colour, drawn from a list of 600,000 indices.
        const auto below = quad(x, 20, x + 8, 28, 0.5f, colours[(i + 1) % 6]);
        std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 3};
        // Padding with index 0 again gives triangles without area. 600,000 is a multiple of 3 and
        // takes 1.2 MB per draw at two bytes an index, although only four vertices are referenced.
        indices.resize(600000, 0);
        ASSERT_EQ(device->drawIndexedPrimitive(Primitive::TriangleList, kFvfScreenVertex, below.data(), 4,
                                               indices.data(), std::uint32_t(indices.size()), 0),
                  kOk);
    }
    end();
    // Pixels are read only after all twelve draws, so a later draw that overwrote the vertices of
    // an earlier one would show up here. For i = 2 the top sample is (24, 4), blue, and the bottom
    // one is (24, 24), yellow, from colours[3].
    for (int i = 0; i < 6; ++i) {
        const Rgb top = pixel(i * 10 + 4, 4);
        const Rgb bottom = pixel(i * 10 + 4, 24);
        const std::uint32_t want[2] = {colours[i], colours[(i + 1) % 6]};
        const Rgb got[2] = {top, bottom};
        for (int k = 0; k < 2; ++k)
            expectRgb(got[k], int(want[k] >> 16 & 0xFF), int(want[k] >> 8 & 0xFF), int(want[k] & 0xFF));
    }
}

TEST_F(DeviceDraw, DrawingOutsideASceneOrInAnotherVertexFormatFails)
{
    const auto q = quad(8, 8, 24, 24, 0.5f, 0xFFFF0000u);
    // The arguments are the ones a good draw uses, so the missing scene is the only possible
    // reason for the refusal.
    EXPECT_EQ(device->drawPrimitive(Primitive::TriangleFan, kFvfScreenVertex, q.data(), 4, 0), kSceneNotInScene);
    ASSERT_EQ(device->beginScene(), kOk);
    EXPECT_EQ(device->beginScene(), kSceneInScene);
    // Now the scene is open and the format code is the only thing that differs from an accepted
    // draw.
    EXPECT_EQ(device->drawPrimitive(Primitive::TriangleFan, 0x144, q.data(), 4, 0), kInvalidVertexType);
    // Index 9 points past the four vertices passed in. The draw has to be refused as a whole,
    // since carrying it out would read beyond the array.
    const std::uint16_t bad[3] = {0, 1, 9};
    EXPECT_EQ(device->drawIndexedPrimitive(Primitive::TriangleList, kFvfScreenVertex, q.data(), 4, bad, 3, 0),
              kInvalidParams);
    // The refused calls, including the second beginScene, leave the scene open exactly once: one
    // endScene succeeds and the next finds no scene.
    EXPECT_EQ(device->endScene(), kOk);
    EXPECT_EQ(device->endScene(), kSceneNotInScene);
}

TEST_F(DeviceDraw, ZBufferKeepsTheNearerQuadWhateverTheOrder)
{
    for (bool nearFirst : {true, false}) {
        begin();
        // The quads overlap from 16 to 40 on both axes. Pixel (30, 30) lies in that overlap and
        // shows which quad won, while (50, 40) is covered by the far quad alone and shows that it
        // was drawn at all.
        const auto nearQuad = quad(8, 8, 40, 40, 0.2f, 0xFFFF0000u);
        const auto farQuad = quad(16, 16, 56, 44, 0.8f, 0xFF00FF00u);
        draw(Primitive::TriangleFan, nearFirst ? nearQuad : farQuad);
        draw(Primitive::TriangleFan, nearFirst ? farQuad : nearQuad);
        end();
        expectRgb(pixel(30, 30), 255, 0, 0);
        expectRgb(pixel(50, 40), 0, 255, 0);
    }
    // Depth writes off: the later quad is tested but leaves no depth behind.
    begin();
    // With writes off the red quad passes the test but the buffer keeps 1.0 from the clear. The
    // green quad at 0.8 then passes as well and covers red, where the stored 0.2 would have
    // rejected it.
    device->setRenderState(RenderState::ZWriteEnable, 0);
    draw(Primitive::TriangleFan, quad(8, 8, 40, 40, 0.2f, 0xFFFF0000u));
    device->setRenderState(RenderState::ZWriteEnable, 1);
    draw(Primitive::TriangleFan, quad(16, 16, 56, 44, 0.8f, 0xFF00FF00u));
    end();
    expectRgb(pixel(30, 30), 0, 255, 0);
}

TEST_F(DeviceDraw, WBufferOrdersByReciprocalWNotByZ)
{
    Matrix w{};
    const float far = 1000.0f;
    // With Direct3D's row vectors this gives clip z = z * (1 + 1/999) and w = z + 1. Clip z is 0
    // at w = 1 and equals w at z = 999, w = 1000, so the matrix spans w from 1 to 1000. The
    // distances 10 and 100 used below both fall inside that range.
    w.m[0][0] = w.m[1][1] = 1;
    w.m[2][2] = 1 + 1 / (far - 1);
    w.m[2][3] = 1;
    w.m[3][3] = 1;
    ASSERT_EQ(device->setTransform(TransformState::Projection, &w), kOk);
    for (std::uint32_t mode : {kZbUseW, kZbTrue}) {
        device->setRenderState(RenderState::ZEnable, mode);
        begin();
        // Same z, different depth: only the W-buffer sees that the second quad is behind.
        draw(Primitive::TriangleFan, quad(8, 8, 40, 40, 0.5f, 0xFFFF0000u, 1.0f / 10));
        draw(Primitive::TriangleFan, quad(16, 16, 56, 44, 0.5f, 0xFF00FF00u, 1.0f / 100));
        end();
        // The quads pass 1/w, so they stand at w = 10 and w = 100 and the W-buffer keeps the red
        // one. By z both are at 0.5, and the later green quad wins because equal depth passes.
        if (mode == kZbUseW)
            expectRgb(pixel(30, 30), 255, 0, 0);
        else
            expectRgb(pixel(30, 30), 0, 255, 0);
    }
}

TEST_F(DeviceDraw, ColourKeyedPaletteTextureDrawsKeyTexelsAsHoles)
{
    std::vector<PaletteEntry> entries(256);
    entries[1] = {200, 40, 40, 0};
    entries[254] = {64, 64, 64, 0};
    Palette* palette = nullptr;
    ASSERT_EQ(dd->createPalette(kPalette8Bit | kPaletteAllow256, entries.data(), &palette, nullptr), kOk);
    Surface* source = makeSurface(formatPalette8(), 4, 4, false);
    ASSERT_EQ(source->setPalette(palette), kOk);
    // Low and high end of the key range are the same, so palette index 254 is the only keyed
    // value.
    const ColorKey key{254, 254};
    ASSERT_EQ(source->setColorKey(kColorKeySourceBlt, &key), kOk);
    // Every row is 1, 1, 254, 254: the left half is the reddish entry and the right half is the
    // key.
    fill(source, std::vector<std::uint8_t>{1, 1, 254, 254, 1, 1, 254, 254, 1, 1, 254, 254, 1, 1, 254, 254}, 4);
    Surface* texture = makeSurface(format1555(), 4, 4);
    // The copy itself is given no key flag. The key has to arrive in the texture as cleared alpha
    // bits, because the alpha test set up below is what turns those texels into holes.
    ASSERT_EQ(texture->bltFast(0, 0, source, nullptr, kBltFastWait), kOk);

    ASSERT_EQ(device->setTexture(0, texture), kOk);
    // Alpha becomes texture alpha times diffuse alpha. The quad's diffuse alpha is 0xFF, so the
    // texture alone decides, and "greater than 0" discards the texels whose alpha is 0.
    device->setTextureStageState(0, StageState::AlphaOp, std::uint32_t(TextureOp::Modulate));
    device->setRenderState(RenderState::AlphaTestEnable, 1);
    device->setRenderState(RenderState::AlphaFunc, std::uint32_t(Compare::Greater));
    device->setRenderState(RenderState::AlphaRef, 0);
    begin();
    draw(Primitive::TriangleFan, quad(16, 8, 48, 40, 0.5f, 0xFFFFFFFFu));
    end();
    // 8-bit colours pass through 5 bits on their way into the 1-5-5-5 texture.
    auto through5 = [](int c) { return (((c * 31 + 127) / 255) * 255 + 15) / 31; };
    // 200 becomes 24 in five bits and comes back as 197; 40 becomes 5 and comes back as 41. The
    // quad is 32 pixels wide for 4 texels, so x = 20 falls in texel 0 and x = 40 in texel 3, a
    // keyed one.
    expectRgb(pixel(20, 20), through5(200), through5(40), through5(40));
    expectRgb(pixel(40, 20), 0, 0, 128);
    // Without a texture the same states draw the diffuse colour: untextured, not invisible.
    device->setTexture(0, nullptr);
    begin();
    draw(Primitive::TriangleFan, quad(16, 8, 48, 40, 0.5f, 0xFF10E020u));
    end();
    expectRgb(pixel(40, 20), 0x10, 0xE0, 0x20);
    // The test owns what makeSurface and createPalette return; TearDown releases only the
    // fixture's own members.
    texture->release();
    source->release();
    palette->release();
}

TEST_F(DeviceDraw, AlphaBlendMixesSourceOverDestination)
{
    begin();
    draw(Primitive::TriangleFan, quad(8, 8, 40, 40, 0.5f, 0xFFFF0000u));
    // Stage alpha is taken from the vertex colour alone, so the 0x80 in the diffuse value reaches
    // the blender unchanged.
    device->setTextureStageState(0, StageState::AlphaOp, std::uint32_t(TextureOp::SelectArg2));
    device->setTextureStageState(0, StageState::AlphaArg2, kArgDiffuse);
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    device->setRenderState(RenderState::SrcBlend, std::uint32_t(Blend::SrcAlpha));
    device->setRenderState(RenderState::DestBlend, std::uint32_t(Blend::InvSrcAlpha));
    device->setRenderState(RenderState::ZEnable, kZbFalse);
    draw(Primitive::TriangleFan, quad(16, 16, 56, 44, 0.5f, 0x800000FFu));
    // Switching the destination factor to One makes the second blended draw additive: the clear
    // colour beneath it is kept in full.
    device->setRenderState(RenderState::DestBlend, std::uint32_t(Blend::One));
    draw(Primitive::TriangleFan, quad(44, 2, 60, 10, 0.5f, 0x8000FF00u));
    end();
    const double a = 128.0 / 255.0;
    // With a = 128/255 the mix gives red 127 and blue 128. The additive quad adds 128 of green and
    // leaves the clear colour's blue at 128.
    expectRgb(pixel(30, 30), int(255 * (1 - a) + 0.5), 0, int(255 * a + 0.5), 1);
    // Additive over the clear colour.
    expectRgb(pixel(50, 5), 0, int(255 * a + 0.5), 128, 1);
}

TEST_F(DeviceDraw, FogMixesTowardsTheFogColourByTheSpecularAlpha)
{
    device->setRenderState(RenderState::FogEnable, 1);
    device->setRenderState(RenderState::FogColor, 0x0000FF00u);
    begin();
    // The top byte of specular is the share of the quad's own colour that survives fog; quad's
    // default of 0xFF would show none. Here it is 0x40: white keeps 64 in red and blue, and the
    // fog supplies the rest of green, giving (64, 255, 64).
    draw(Primitive::TriangleFan, quad(8, 8, 40, 40, 0.5f, 0xFFFFFFFFu, 1.0f, 0x40000000u));
    device->setRenderState(RenderState::FogEnable, 0);
    // Same specular value with fog switched off: the quad must stay pure white.
    draw(Primitive::TriangleFan, quad(44, 8, 60, 40, 0.5f, 0xFFFFFFFFu, 1.0f, 0x40000000u));
    end();
    const int keep = 0x40;
    expectRgb(pixel(20, 20), keep, 255, keep, 1);
    expectRgb(pixel(50, 20), 255, 255, 255);
}

TEST_F(DeviceDraw, SecondStageAndSpecularStateBlocksAct)
{
    Surface* texture = makeSurface(format8888(), 2, 2);
    // All four bytes of each texel are 0x80, so the expected grey does not depend on channel
    // order. The 16 bytes make two rows of 8.
    fill(texture, std::vector<std::uint8_t>(16, 0x80), 8);
    // Recorded, not made: the block acts only when applied.
    ASSERT_EQ(device->beginStateBlock(), kOk);
    device->setTexture(0, texture);
    device->setTextureStageState(0, StageState::ColorOp, std::uint32_t(TextureOp::SelectArg1));
    device->setTextureStageState(0, StageState::ColorArg1, kArgTexture);
    std::uint32_t block = 0;
    ASSERT_EQ(device->endStateBlock(&block), kOk);
    ASSERT_NE(block, 0u);
    std::uint32_t op = 0;
    // Reading the state back after recording still gives Modulate, which proves that the recorded
    // calls did not touch the live device.
    device->getTextureStageState(0, StageState::ColorOp, &op);
    EXPECT_EQ(op, std::uint32_t(TextureOp::Modulate));
    texture->release(); // the block keeps it

    begin();
    draw(Primitive::TriangleFan, quad(8, 8, 24, 24, 0.5f, 0xFFFF0000u));
    // Applied in mid-scene, the block changes only the draws after it. The second quad has the
    // same red diffuse as the first but turns grey, because the block selects the texture colour
    // alone.
    ASSERT_EQ(device->applyStateBlock(block), kOk);
    draw(Primitive::TriangleFan, quad(32, 8, 48, 24, 0.5f, 0xFFFF0000u));
    end();
    expectRgb(pixel(16, 16), 255, 0, 0);
    expectRgb(pixel(40, 16), 0x80, 0x80, 0x80);
    EXPECT_EQ(device->deleteStateBlock(block), kOk);
    // A deleted block's number is no longer valid and has to be refused.
    EXPECT_EQ(device->applyStateBlock(block), kInvalidParams);
}

} // namespace
} // namespace gfxtest
