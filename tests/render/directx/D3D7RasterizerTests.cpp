// The Direct3D 7 back end over the GL device: a reference scene read back pixel by pixel, the
// screenshot of it, and failures that end asleep with their messages.

#include "tests/render/directx/DirectXRasterizerFixture.h"

#include <random>

namespace {

using namespace dxtest;
using gfx::failureInjection;

TEST_F(D3D7, ReferenceSceneDrawsAsTheFormulasSayAndItsScreenshotMatches)
{
    ASSERT_TRUE(start()) << "no device";
    ASSERT_TRUE(rasterizer->ready());
    referenceScene();
    const float d = 20.0f;
    const float fogDepth = 500.0f;

    // The screenshot holds the same picture.
    const auto dir = std::filesystem::temp_directory_path() / ("q7-d3d7-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs at the same time out of each other's directory.
    std::filesystem::create_directories(dir);
    const auto old = std::filesystem::current_path();
    // The name returned below is relative, so the search for a free number looks in the working
    // directory. It is restored before the ASSERT on the size, which would otherwise leave the
    // test with the wrong directory set.
    std::filesystem::current_path(dir);
    // The temporary stream is closed at the end of the statement, so number 0 is taken on disk
    // before the search and the next free name has number 1.
    std::ofstream(dir / "q7-0.tga") << "taken";
    const std::string name = firstFreeScreenshotName();
    EXPECT_EQ(name, "q7-1.tga");
    EXPECT_TRUE(rasterizer->saveScreenshot(name.c_str()));
    std::ifstream in(dir / name, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    // An 18-byte header, then three bytes per pixel with no row padding. At 640 by 480 that is 18
    // + 921600 = 921618 bytes.
    ASSERT_EQ(bytes.size(), 18u + std::size_t(W) * H * 3);
    EXPECT_EQ(bytes[1], 1);
    // In the TGA header, 2 is uncompressed true colour, byte 16 is the bits per pixel, and 0x20 in
    // byte 17 means that rows run from the top down. The offset below relies on that and does not
    // flip y.
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[16], 24);
    EXPECT_EQ(bytes[17], 0x20);
    for (auto [x, z, depth] : {std::tuple{-12.0f, 5.0f, d}, {-7.0f, 6.0f, d}, {-8.0f, -4.0f, 12.0f},
                               {150.0f, -150.0f, fogDepth}}) {
        const auto [px, py] = project(x, z, depth);
        // Pixels are stored blue, green, red, so red is at o + 2 and blue at o.
        const std::size_t o = 18 + (std::size_t(py) * W + std::size_t(px)) * 3;
        const Rgb drawn = at(x, z, depth);
        EXPECT_EQ((Rgb{bytes[o + 2], bytes[o + 1], bytes[o]}).r, drawn.r);
        EXPECT_EQ(bytes[o + 1], drawn.g);
        EXPECT_EQ(bytes[o], drawn.b);
    }
    // The capture of the same front buffer: 5-6-5 with its header.
    const auto capture = rasterizer->captureScreen(false);
    // Besides the fixed 44 bytes there are four bytes per row and two per pixel. At 640 by 480
    // that is 44 + 1920 + 614400 = 616364.
    ASSERT_EQ(capture.size(), 24u + 20 + 4 * H + 2 * W * H);
    // Three bytes are joined with the lowest first, so the expected 0x09A000 stands in the capture
    // as 0x00, 0xA0, 0x09.
    EXPECT_EQ(capture[12] | capture[13] << 8 | capture[14] << 16, (9 << 16 | 10 << 12));
}

TEST_F(D3D7, BatchesFillAndFlushAllFreesThemWhenThePoolRunsOut)
{
    ASSERT_TRUE(start());
    rasterizer->beginScene();
    select(Material::Untextured);
    for (int i = 0; i < 30; ++i)
        quad(0, 0, 1, 10, 0xFFFFFF);
    // 60 triangles: 29 + 29 + 2 in three batches.
    EXPECT_EQ(rasterizer->freeBatches(), D3D7Rasterizer::BatchCount - 3);
    rasterizer->flush(15);
    EXPECT_EQ(rasterizer->freeBatches(), D3D7Rasterizer::BatchCount);
    // Two triangles per quad make at least one triangle more than the 29 * BatchCount the pool can
    // hold, whether BatchCount is odd or even. Queueing must therefore empty the pool on its own
    // part way through.
    for (int i = 0; i < 29 * D3D7Rasterizer::BatchCount / 2 + 1; ++i)
        quad(0, 0, 1, 10, 0xFFFFFF);
    // After that emptying, the few remaining triangles may occupy at most four batches. A pool
    // that had stayed full would fail here.
    EXPECT_GT(rasterizer->freeBatches(), D3D7Rasterizer::BatchCount - 5);
    rasterizer->flush(15);
    rasterizer->endScene();
    EXPECT_TRUE(rasterizer->ready());
}

// Overlapping translucent triangles of several buckets whose nearest depths differ, some reaching
// past the far clip (clipped into polygons), over an opaque quad: one flush that draws them in runs
// and groups makes the same picture, byte for byte, as flushing each alone back to front.
TEST_F(D3D7, TranslucentRunsDrawTheSamePictureAsOneTriangleAtATime)
{
    // The triangles are kept so that both ways of drawing get identical input; random numbers
    // drawn inside frame() would differ between the two pictures.
    struct Triangle {
        RasterVertex v[3];
        std::uint16_t bitmap;
        std::uint8_t alpha;
        std::uint32_t flags;
    };
    // The fixed seed gives the same scene on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const std::uint16_t bitmapsUsed[3] = {Material::Untextured, 2002, 2003};
    std::vector<Triangle> triangles(300);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        Triangle& t = triangles[i];
        // Far to near, so submission order is the drawing order.
        const float depth = 400.0f - 1.2f * float(i);
        // Centres stay 40 pixels from the screen edges and corners move at most 40 from the
        // centre, so no triangle leaves the screen. Depth runs from 400 for the first triangle to
        // 41.2 for the last, in front of the quad at 450.
        const float sx = 40.0f + unit(random) * float(W - 80), sy = 40.0f + unit(random) * float(H - 80);
        for (int k = 0; k < 3; ++k) {
            RasterVertex& v = t.v[k];
            // In every eighth triangle one corner lies past the far clip. Cutting it off leaves
            // four corners, so the polygon path is mixed in among the plain triangles.
            v.depth = (k == 0 && i % 8 == 0) ? 1.5f * kFar : depth;
            const float px = sx + (unit(random) - 0.5f) * 80.0f, py = sy + (unit(random) - 0.5f) * 80.0f;
            // The projection turned round: it finds the camera position that lands on pixel (px,
            // py) at this depth. A corner moved past the far clip thus keeps its place on the
            // screen.
            v.x = (px - view.centreX) * v.depth / view.focalX;
            v.y = (view.centreY - py) * v.depth / view.focalY;
            v.red = 255.0f * unit(random);
            v.green = 255.0f * unit(random);
            v.blue = 255.0f * unit(random);
            v.alpha = 255.0f * unit(random);
            v.u = unit(random);
            v.v = unit(random);
        }
        // Three bitmaps, two alphas and two blend settings give up to twelve combinations, so
        // neighbours in depth often need different states and the runs are broken up.
        t.bitmap = bitmapsUsed[random() % 3];
        // Both values are below 255, so the result depends on the drawing order; with opaque
        // triangles a wrong order could be hidden by the depth test.
        t.alpha = random() % 2 ? 100 : 200;
        // The filter flag as in every selection of the bitmap: a shared bucket keeps the first's.
        t.flags = (random() % 4 == 0 ? Material::Blended : 0u) | 0x80u;
    }
    // Draws the scene and returns the bytes of the front buffer. With alone set, each triangle is
    // flushed before the next is queued, which fixes the order that the grouped drawing has to
    // match.
    const auto frame = [&](bool alone) {
        rasterizer->clear(255, 0xFFFF);
        rasterizer->beginScene();
        select(2002);
        quad(0, 0, 300, 450, 0xFFFFFF);
        // The opaque quad goes out first in both variants, so the translucent triangles mix with
        // the same background.
        rasterizer->flush(1);
        for (Triangle& t : triangles) {
            select(t.bitmap, t.alpha, t.flags);
            rasterizer->drawTriangleCamera(t.v[0], t.v[1], t.v[2], Rasterizer::DrawToFarClip);
            if (alone)
                rasterizer->flush(2);
        }
        rasterizer->flush(15);
        rasterizer->endScene();
        rasterizer->showFrame();
        gfx::SurfaceDesc desc;
        std::vector<std::uint8_t> bytes;
        // If the lock fails, the returned vector stays empty and the size check after the two
        // calls reports it.
        if (rasterizer->primarySurface()->lock(nullptr, &desc, gfx::kLockReadOnly | gfx::kLockWait, nullptr) ==
            gfx::kOk) {
            const auto* p = static_cast<const std::uint8_t*>(desc.surface);
            // Whole rows are copied by pitch. The size check expects exactly W * 4 bytes per row,
            // so any row padding would show up there.
            bytes.assign(p, p + std::size_t(desc.pitch) * H);
            rasterizer->primarySurface()->unlock(nullptr);
        }
        return bytes;
    };
    for (bool d3d6 : {false, true}) {
        // This must be set before start(), so that the rasterizer made there is of the wanted
        // generation.
        sixth = d3d6;
        ASSERT_TRUE(start());
        const std::vector<std::uint8_t> oneByOne = frame(true);
        const std::vector<std::uint8_t> together = frame(false);
        ASSERT_EQ(together.size(), std::size_t(W) * H * 4);
        ASSERT_EQ(together.size(), oneByOne.size());
        // Counting the differing bytes gives a short failure message with the extent of the
        // damage, where comparing the vectors directly would print their contents.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < together.size(); ++i)
            differing += together[i] != oneByOne[i];
        EXPECT_EQ(differing, 0u) << (d3d6 ? "Direct3D 6" : "Direct3D 7");
        EXPECT_TRUE(rasterizer->ready());
    }
}

TEST_F(D3D7, DepthStatesReachTheDeviceOnlyOnChange)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(rasterizer->depthCompare(), 3);
    // The mode is 2 with a W buffer, 1 with a Z buffer and 0 once the depth buffer is disabled.
    EXPECT_EQ(rasterizer->depthMode(), rasterizer->wBuffer() ? 2 : 1);
    rasterizer->setDepthCompare(9);
    EXPECT_EQ(rasterizer->depthCompare(), 9);
    // Returning to the first value checks that the remembered state follows each change; a stale
    // one would make this call look redundant and be skipped.
    rasterizer->setDepthCompare(3);
    EXPECT_EQ(rasterizer->depthCompare(), 3);
    rasterizer->disableDepthBuffer();
    EXPECT_EQ(rasterizer->depthMode(), 0);
    // A mode change keeps the state blocks.
    rasterizer->setDisplayMode(320, 240, 32);
    ASSERT_TRUE(rasterizer->ready());
    for (int b = 0; b < D3D7Rasterizer::BlockCount; ++b)
        EXPECT_NE(rasterizer->stateBlock(D3D7Rasterizer::Block(b)), 0u) << b;
}

struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they act
    // through the shared failureInjection() state.
    void (*inject)();
    const char* message; // expected in the error output
    bool initFails;
};

TEST_F(D3D7, EachFailureEndsAsleepWithItsMessageAndWakeRestores)
{
    const FailureCase cases[] = {
        {"create", [] { failureInjection().failDirectDrawCreate = true; }, "Unable to create DirectDraw7 Object!", true},
        {"coop", [] { failureInjection().failCooperativeLevel = true; }, "Unable to set Fullscreen Exclusive Mode!",
         true},
        {"query", [] { failureInjection().failQueryDirect3D = true; }, "Unable to get Direct3D7 interface!", true},
        {"mode", [] { failureInjection().failDisplayMode = true; }, "Unable to set Display Mode to 640x480x32!", true},
        {"zformat", [] { failureInjection().noZFormats = true; }, "Unable to find Z Buffer format!", true},
        {"palette", [] { failureInjection().failPaletteEntries = true; }, "Unable to initialize palette!", true},
        {"block", [] { failureInjection().failStateBlockEnd = 2; }, "Unable to create ChromaKey state block!", true},
        {"zwrite", [] { failureInjection().failRenderState = 14; }, "Unable to enable Z Buffer Writes!", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The injection state is shared, so a failure left over from the case before would hide
        // the message expected from this one.
        failureInjection().reset();
        c.inject();
        testing::internal::CaptureStderr();
        const bool started = start();
        // Capturing ends right after start(), so the text searched is that of the start and not of
        // the calls made while asleep.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, !c.initFails);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(rasterizer->ready());
        // Nothing draws or touches a released object while asleep.
        rasterizer->clear(255, 0xFFFF);
        rasterizer->beginScene();
        select(Material::Untextured);
        quad(0, 0, 1, 10, 0xFFFFFF);
        rasterizer->flush(15);
        rasterizer->endScene();
        rasterizer->showFrame();
        // The name is unique to this process, so a file found there could only come from the
        // refused screenshot.
        const auto never = std::filesystem::temp_directory_path() / ("q7-never-" + std::to_string(::getpid()) + ".tga");
        EXPECT_FALSE(rasterizer->saveScreenshot(never.string().c_str()));
        EXPECT_FALSE(std::filesystem::exists(never));
        EXPECT_TRUE(rasterizer->captureScreen(true).empty());
        // The fault must be cleared first: Wake() has to build what start() could not, and would
        // meet the same failure again.
        failureInjection().reset();
        rasterizer->Wake();
        EXPECT_TRUE(rasterizer->ready());
        // Destroyed so that the next case starts from nothing instead of replacing a working
        // rasterizer.
        rasterizer.reset();
    }
}

TEST_F(D3D7, LostFrontBufferAndFailedDrawsSleepUntilWake)
{
    ASSERT_TRUE(start());
    rasterizer->clear(255, 0xFFFF);
    rasterizer->beginScene();
    select(Material::Untextured);
    quad(0, 0, 1, 10, 0xFFFFFF);
    // quad() just queues its triangles, so the failure armed here is met by the flush below, where
    // the device is asked to draw.
    failureInjection().failDraw = 1;
    testing::internal::CaptureStderr();
    rasterizer->flush(15);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unable to Rasterize Solid Triangle List!"), std::string::npos) << err;
    EXPECT_TRUE(rasterizer->asleep());
    // The batches must be freed even though their drawing failed, or each failure would shrink the
    // pool until nothing could be queued.
    EXPECT_EQ(rasterizer->freeBatches(), D3D7Rasterizer::BatchCount);
    rasterizer->Wake();
    ASSERT_TRUE(rasterizer->ready());

    // A lost primary chain: the pending flip of the next clear fails and reports.
    failureInjection().pendingFlips = 1;
    // The surface is lost after this call, with a flip still pending, so the error appears at the
    // next clear() and not here.
    rasterizer->showFrame();
    gfx::loseSurface(rasterizer->primarySurface());
    testing::internal::CaptureStderr();
    rasterizer->clear(255, 0xFFFF);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unable to flip surface!"), std::string::npos) << err;
    EXPECT_TRUE(rasterizer->asleep());
    rasterizer->Wake();
    EXPECT_TRUE(rasterizer->ready());

    // A lost texture is restored and reloaded where it is bound.
    rasterizer->clear(255, 0xFFFF);
    rasterizer->beginScene();
    select(2002);
    quad(0, 0, 2, 10, 0xFFFFFF);
    rasterizer->flush(15);
    rasterizer->endScene();
    EXPECT_TRUE(rasterizer->ready());
    // Sleep and wake as the focus comes and goes.
    rasterizer->Sleep();
    EXPECT_TRUE(rasterizer->asleep());
    rasterizer->Wake();
    EXPECT_TRUE(rasterizer->ready());
}

TEST_F(D3D7, LinesTakeTheDepthOfTrianglesWithoutAWBuffer)
{
    // Set before start(), since the kind of depth buffer is settled there.
    failureInjection().noWBuffer = true;
    ASSERT_TRUE(start());
    ASSERT_FALSE(rasterizer->wBuffer());
    rasterizer->d3dFogTable()->setFogColour(0);
    rasterizer->clear(255, 0xFFFF);
    rasterizer->beginScene();
    select(Material::Untextured);
    quad(0, 0, 4, 20.0f, 0xFF0000);
    // Puts the quad's depth into the buffer before the lines are drawn, so that they are tested
    // against it.
    rasterizer->flush(15);
    // Behind the quad the line is hidden; in front of it, seen.
    rasterizer->drawLineCamera(Vector3(-4, 40, 0.1f), Vector3(4, 40, 0.1f), 0xFF00FF00u);
    rasterizer->drawLineCamera(Vector3(-2, 10, 0.1f), Vector3(2, 10, 0.1f), 0xFF00FF00u);
    rasterizer->endScene();
    rasterizer->showFrame();
    // At the same height of 0.1 the far line is 0.1 / 40 = 0.0025 above the view axis and the near
    // one 0.1 / 10 = 0.01, so they fall on different rows and are checked apart.
    expectRgb(pixel(320, 239), 255, 0, 0, 0);
    expectRgb(pixel(320, 237), 0, 255, 0, 0);
}

TEST_F(D3D7, TriangleInsideTheGuardBandIsDrawnUnclipped)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(rasterizer->hasGuardBand());
    rasterizer->beginScene();
    select(Material::Untextured);
    RasterVertex a, b, c;
    for (RasterVertex* v : {&a, &b, &c}) {
        v->depth = 10.0f;
        v->alpha = 255.0f;
    }
    a.x = -10.0f, a.y = 10.0f;
    b.x = 100.0f, b.y = 10.0f;
    c.x = 50.0f, c.y = 100.0f;
    // Zero means the triangle was accepted. It is far wider than the view, with x / depth from -1
    // to 10, yet goes into a batch as it is, without being cut at the screen edge.
    EXPECT_EQ(rasterizer->queueTriangle(a, b, c, 0), 0);
    EXPECT_EQ(rasterizer->freeBatches(), D3D7Rasterizer::BatchCount - 1);
    // Beyond the guard band the caller clips.
    a.x = -5000.0f;
    // The result names the side that was crossed, which tells the caller where to clip; nothing is
    // queued by this call.
    EXPECT_EQ(rasterizer->queueTriangle(a, b, c, 0), Rasterizer::OutLeft);
    rasterizer->flush(15);
    rasterizer->endScene();
}

TEST_F(D3D7, KeyedSixteenBitBucketsGetTheSharpFilterUnlessOverriddenOrTwoStage)
{
    // With no flags the sharp filter is gained in single-pass keying alone: the override or
    // two-stage keying prevents it. Material flag 0x80 asks for it outright, so it is set even
    // under the override.
    const struct {
        int multiPass;
        bool override;
        std::uint32_t materialFlags;
        bool sharp;
    } cases[] = {
        {0, false, 0, true},       {0, true, 0, false},      {0, true, 0x80, true},
        {2, false, 0, false},      {0, false, 0x80, true},
    };
    for (const auto& c : cases) {
        D3D7Settings settings;
        settings.multiPassChromakey = c.multiPass;
        ASSERT_TRUE(start(settings));
        // Setting 2 leaves the choice to validation, which accepts two stages here as no fault is
        // injected; setting 0 never uses them.
        EXPECT_EQ(rasterizer->twoStage(), c.multiPass != 0);
        rasterizer->setMaterialOverride(c.override);
        select(2002, 255, c.materialFlags);
        EXPECT_EQ((rasterizer->currentBucket()->flags & MaterialBucket::SharpFilter) != 0, c.sharp)
            << c.multiPass << c.override << c.materialFlags;
        // A palette bitmap never gains it.
        select(2001, 255, 0);
        EXPECT_EQ(rasterizer->currentBucket()->flags & MaterialBucket::SharpFilter, 0u);
        rasterizer->flush(15);
    }
}

TEST_F(D3D7, DeviceChoiceAndChromaKeySettings)
{
    D3D7Settings prompt;
    prompt.promptForDevice = 1;
    ASSERT_TRUE(start(prompt));
    EXPECT_TRUE(rasterizer->deviceGuid().isNull());
    // A well-formed identifier that names no device falls back to the primary display.
    D3D7Settings unknown;
    unknown.ddGuid = "1,2,3,4,5,6,7,8,9,10,11";
    ASSERT_TRUE(start(unknown));
    // The identifier asked for is kept as given, although the device in use is the primary
    // display.
    EXPECT_EQ(rasterizer->deviceGuid().data1, 1u);
    EXPECT_TRUE(rasterizer->ready());
    // A device that cannot record the multi-pass block: 1 fails, 2 runs single-pass.
    for (int setting : {1, 2}) {
        // Armed again for each setting, so the second start does not depend on what the first left
        // behind.
        failureInjection().failStateBlockEnd = 1;
        D3D7Settings multi;
        multi.multiPassChromakey = setting;
        testing::internal::CaptureStderr();
        const bool started = start(multi);
        const std::string err = testing::internal::GetCapturedStderr();
        // Setting 1 insists on the multi-pass block, so its loss ends the start with an error.
        // Setting 2 carries on in single pass and prints no message.
        EXPECT_EQ(started, setting == 2);
        EXPECT_FALSE(rasterizer->twoStage());
        EXPECT_EQ(err.find("Unable to create ChromaKey state block!") != std::string::npos, setting == 1);
    }
    // Validation asking for two passes also ends in single pass.
    failureInjection().reset();
    // The block is recorded this time, but a device needing two passes gains nothing from two
    // stages. No failure is raised, just the single-pass choice.
    failureInjection().validatePasses = 2;
    ASSERT_TRUE(start());
    EXPECT_FALSE(rasterizer->twoStage());
}

TEST_F(D3D7, SleepWakeAndTheDebugPage)
{
    ASSERT_TRUE(start());
    rasterizer->Wake(); // without Sleep: nothing
    EXPECT_TRUE(rasterizer->ready());
    // An unknown result still puts the rasterizer to sleep, without a box.
    testing::internal::CaptureStderr();
    // Sleeping must not depend on knowing the code: an unlisted result has no text to show, but
    // drawing still has to stop.
    rasterizer->resultText(0x12345678u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(rasterizer->asleep());
    rasterizer->printDebugPage();
    ASSERT_EQ(rasterizer->debugPage().size(), 25u);
    EXPECT_NE(rasterizer->debugPage()[0].find("DirectX7 Rasterizer Info"), std::string::npos);
    EXPECT_NE(rasterizer->debugPage()[13].find("DirectX7 Texture Cache Info"), std::string::npos);
    rasterizer->clearDebugPage();
    EXPECT_TRUE(rasterizer->debugPage().empty());
    rasterizer->Wake();
    ASSERT_TRUE(rasterizer->ready());
    // Texture detail is clamped to 0..3.
    TextureSourceInfo info = makeInfo(8, 8, 0, true, false, 8);
    rasterizer->setTextureDetail(7);
    EXPECT_EQ(rasterizer->mipLevelsToSkip(info), 2);
    rasterizer->setTextureDetail(-1);
    // Both start at 1 so that the zeros expected below prove that splitMipLevels() wrote them.
    int skip = 1, kept = 1;
    rasterizer->splitMipLevels(info, skip, kept);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(kept, 0);
}

TEST(D3D7Guid, DeviceIdentifiersAreRangeChecked)
{
    gfx::Guid g;
    // Eleven fields: one of 32 bits, two of 16 and eight of 8. The 255 at the end is the largest
    // value a byte field may hold.
    EXPECT_TRUE(parseDeviceGuid("1,2,3,4,5,6,7,8,9,10,255", g));
    EXPECT_EQ(g.data1, 1u);
    EXPECT_EQ(g.data3, 3u);
    EXPECT_EQ(g.data4[7], 255u);
    // A copy of the last good result. A rejected text must leave the output as it was, so a parser
    // that fills in fields before it finds the error would fail here.
    const gfx::Guid before = g;
    // The texts cover no fields, too few and too many, a value one above the limit for each field
    // width (4294967296, 65536 and 256), a negative number, and one too long for any integer type
    // used in parsing.
    for (const char* bad : {"", "1,2,3", "4294967296,0,0,0,0,0,0,0,0,0,0", "0,65536,0,0,0,0,0,0,0,0,0",
                            "0,0,0,0,0,0,0,0,0,0,256", "0,0,0,0,0,0,0,0,0,0,0,0", "-1,0,0,0,0,0,0,0,0,0,0",
                            "99999999999999999999999,0,0,0,0,0,0,0,0,0,0"}) {
        EXPECT_FALSE(parseDeviceGuid(bad, g)) << bad;
        EXPECT_EQ(g, before);
    }
}

} // namespace
