// Surfaces: layout conversion by the fast blit, mip chains, the flipping chain, lost surfaces and
// the failures the tests can inject.

#include "tests/platform/gfx/GfxFixture.h"

#include "platform/win/Window.h"

#include <SDL.h>

#include <cstring>

namespace gfxtest {
namespace {

using namespace gfx;

// Adds a one-texel read to what GfxFixture offers. Surfaces and palettes here are reference
// counted, so each test gives back what it created with release().
class Surfaces : public GfxFixture {
protected:
    // Returns the top-left texel as a number, by locking the whole surface read-only and copying
    // bitCount / 8 bytes, at least one, into a zeroed value. A 16-bit texel therefore fills the
    // low half on a little-endian machine and compares directly with a constant such as 0x8F80.
    // One texel is enough for the blit cases, because their sources hold the same texel
    // throughout.
    std::uint32_t texel(Surface* s)
    {
        SurfaceDesc desc;
        EXPECT_EQ(s->lock(nullptr, &desc, kLockWait | kLockReadOnly, nullptr), kOk);
        std::uint32_t v = 0;
        std::memcpy(&v, desc.surface, std::max(1u, desc.pixelFormat.bitCount / 8));
        s->unlock(nullptr);
        return v;
    }
};

struct BltCase {
    const char* name;
    PixelFormat source;
    std::vector<std::uint8_t> sourceTexel; // repeated over 4 x 4 (a DXT1 block is the whole level)
    // Sets a source colour key on palette index 254. What a matching texel does then depends on
    // flags: without kBltFastSrcColorKey it is still written, but with its alpha bit clear.
    bool keyed;
    // Added to kBltFastWait for the blit. With kBltFastSrcColorKey the target is also filled
    // beforehand, so that a skipped texel can be told from a written one.
    std::uint32_t flags;
    PixelFormat target;
    std::uint32_t expected;
};

// Each case blits one uniform 4 x 4 source over a whole target and compares the first texel.
// Formats without alpha come out opaque, as 565 red 0xF800 gives 0xFFFF0000, and an alpha-only
// source comes out white, as 0x80 gives 0x80FFFFFF.
TEST_F(Surfaces, BltFastConvertsBetweenLayouts)
{
    // The block starts with its two end colours, low byte first: 0xF800 (red) and 0x001F (blue).
    // The index bytes are all zero, which picks the first colour for all sixteen texels.
    const std::vector<std::uint8_t> dxtRed = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    // Narrowing rounds to the nearest step instead of dropping low bits. Palette colour 200, 40,
    // 40 scales by 31 / 255 to 24, 5, 5, and with the alpha bit that is 0xE0A5; a plain shift
    // would make the red 25. In the same way 64 becomes 8, so the keyed entry gives 0x2108 with
    // its alpha bit clear.
    const BltCase cases[] = {
        {"565 to 8888", format565(), {0x00, 0xF8}, false, 0, format8888(), 0xFFFF0000u},
        {"8888 to 4444", format8888(), {0x00, 0x80, 0xFF, 0x80}, false, 0, format4444(), 0x8F80},
        {"8888 clear alpha to 1555", format8888(), {0x00, 0x00, 0xFF, 0x00}, false, 0, format1555(), 0x7C00},
        {"palette colour to 1555", formatPalette8(), {1}, true, 0, format1555(), 0xE0A5},
        {"palette key to 1555 hole", formatPalette8(), {254}, true, 0, format1555(), 0x2108},
        {"key left out keeps target", formatPalette8(), {254}, true, kBltFastSrcColorKey, format1555(), 0x1234},
        {"DXT1 to 565", formatDxt1(), dxtRed, false, 0, format565(), 0xF800},
        {"alpha 8 to 8888", formatAlpha8(), {0x80}, false, 0, format8888(), 0x80FFFFFFu},
        {"565 to 565 copy", format565(), {0x34, 0x12}, false, 0, format565(), 0x1234},
        {"DXT5 to 8888", {32, kPfFourCC, fourCC('D', 'X', 'T', '5'), 0, 0, 0, 0, 0},
         {0x80, 0x00, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0}, false, 0, format8888(), 0x8000FF00u},
        {"luminance-alpha to 8888", {32, kPfLuminance | kPfAlphaPixels, 0, 16, 0x00FF, 0, 0, 0xFF00}, {0x40, 0x80},
         false, 0, format8888(), 0x80404040u},
    };
    std::vector<PaletteEntry> entries(256);
    entries[1] = {200, 40, 40, 0};
    entries[254] = {64, 64, 64, 0};
    Palette* palette = nullptr;
    ASSERT_EQ(dd->createPalette(kPalette8Bit, entries.data(), &palette, nullptr), kOk);
    for (const BltCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* source = makeSurface(c.source, 4, 4, false);
        Surface* target = makeSurface(c.target, 4, 4);
        // An indexed source has no colours of its own, so the palette has to be attached before
        // the blit reads it.
        if (c.source.flags & kPfPaletteIndexed8) {
            ASSERT_EQ(source->setPalette(palette), kOk);
        }
        if (c.keyed) {
            // Low and high ends are equal, so the key covers the single index 254. Index 1 in the
            // neighbouring case is outside it and stays opaque.
            const ColorKey key{254, 254};
            ASSERT_EQ(source->setColorKey(kColorKeySourceBlt, &key), kOk);
        }
        // A 4 x 4 compressed level is exactly one block, so the case's bytes are the whole level
        // and their count is its row pitch: 8 for DXT1, 16 for DXT5.
        if (c.source.flags & kPfFourCC) {
            fill(source, c.sourceTexel, std::uint32_t(c.sourceTexel.size()));
        } else {
            // Plain formats list one texel, repeated sixteen times here; a row is four of them,
            // for example 8 bytes in 565.
            std::vector<std::uint8_t> bytes;
            for (int i = 0; i < 16; ++i)
                bytes.insert(bytes.end(), c.sourceTexel.begin(), c.sourceTexel.end());
            fill(source, bytes, std::uint32_t(4 * c.sourceTexel.size()));
        }
        // Gives the 16-bit target a known 0x1234 in every texel, 8 bytes a row. The keyed blit
        // must leave that value standing.
        if (c.flags & kBltFastSrcColorKey) {
            std::vector<std::uint8_t> old;
            for (int i = 0; i < 16; ++i)
                old.insert(old.end(), {0x34, 0x12});
            fill(target, old, 8);
        }
        ASSERT_EQ(target->bltFast(0, 0, source, nullptr, kBltFastWait | c.flags), kOk);
        EXPECT_EQ(texel(target), c.expected);
        source->release();
        target->release();
    }
    palette->release();
}

// A refused blit is reported, not clipped or converted: a compressed target is unsupported, and a
// 4 x 4 source does not fit a 2 x 2 target.
TEST_F(Surfaces, BltFastRefusesWhatItCannotWriteAndRectanglesOutside)
{
    Surface* source = makeSurface(format565(), 4, 4, false);
    Surface* dxt = makeSurface(formatDxt1(), 4, 4);
    Surface* small = makeSurface(format565(), 2, 2);
    EXPECT_EQ(dxt->bltFast(0, 0, source, nullptr, kBltFastWait), kUnsupported);
    EXPECT_NE(small->bltFast(0, 0, source, nullptr, kBltFastWait), kOk);
    // Right and bottom are exclusive, so this is 3 - 1 = 2 texels each way and just fits the small
    // target.
    const Rect inside{1, 1, 3, 3};
    EXPECT_EQ(small->bltFast(0, 0, source, &inside, kBltFastWait), kOk);
    source->release();
    dxt->release();
    small->release();
}

// Each level halves both sides, but neither goes below 1: 8 x 4, 4 x 2, 2 x 1, 1 x 1. The top
// level's pitch is 8 texels of 2 bytes, 16.
TEST_F(Surfaces, MipChainWalksLevelByLevelToNotFound)
{
    Surface* top = makeSurface(format565(), 8, 4, true, 4);
    SurfaceDesc desc;
    ASSERT_EQ(top->getSurfaceDesc(&desc), kOk);
    EXPECT_EQ(desc.mipMapCount, 4u);
    EXPECT_EQ(desc.pitch, 16);
    const std::uint32_t widths[] = {8, 4, 2, 1};
    const std::uint32_t heights[] = {4, 2, 1, 1};
    Surface* level = top;
    // The loop releases every level it visits, the top one included. This extra reference keeps
    // the top alive for the final release.
    top->addRef();
    for (int i = 0; i < 4; ++i) {
        level->getSurfaceDesc(&desc);
        EXPECT_EQ(desc.width, widths[i]);
        EXPECT_EQ(desc.height, heights[i]);
        const SurfaceCaps caps{kCapsTexture | kCapsMipMap};
        Surface* next = nullptr;
        const Result r = level->getAttachedSurface(&caps, &next);
        // Dropped only after the next level has been fetched through it. The fetched level carries
        // its own reference, which the next pass releases.
        level->release();
        if (i < 3) {
            ASSERT_EQ(r, kOk);
            level = next;
        } else {
            EXPECT_EQ(r, kNotFound);
        }
    }
    top->release();
}

// After a flip the cleared red is on the front and the back buffer is the other one, without red.
// The flip belongs to the primary: asking the back buffer to flip is refused.
TEST_F(Surfaces, FlipShowsTheBackBufferAndBothBuffersLockReadable)
{
    ASSERT_EQ(device->beginScene(), kOk);
    device->clear(0, nullptr, kClearTarget, 0xFFFF0000u, 1.0f, 0);
    device->endScene();
    ASSERT_EQ(primary->flip(nullptr, kFlipWait), kOk);
    const Rgb front = pixel(10, 10, true);
    EXPECT_EQ(front.r, 255);
    EXPECT_EQ(front.g, 0);
    const Rgb backNow = pixel(10, 10, false);
    EXPECT_EQ(backNow.r, 0);
    // A write through the lock of the back buffer reaches what the device draws on.
    SurfaceDesc desc;
    ASSERT_EQ(back->lock(nullptr, &desc, kLockWait, nullptr), kOk);
    // The fill covers pitch times height bytes, padding included. All bits set means full blue
    // whatever the pixel layout, so the check after the flip needs no format.
    std::memset(desc.surface, 0xFF, std::size_t(desc.pitch) * desc.height);
    back->unlock(nullptr);
    ASSERT_EQ(primary->flip(nullptr, kFlipWait), kOk);
    EXPECT_EQ(pixel(3, 3, true).b, 255);
    EXPECT_EQ(back->flip(nullptr, 0), kNotFlippable);
}

// Two rounds show that drawing still reaches the screen after the first flip into the window. The
// clear colours differ in both red and green, so a frame left over from the first round would fail
// the second.
TEST_F(Surfaces, ExclusiveModeFlipsIntoTheGameWindowAndDrawingGoesOn)
{
    win::WNDCLASSA c;
    c.lpszClassName = "GfxPresentClass";
    c.lpfnWndProc = win::defWindowProc;
    win::registerClass(c);
    const win::HWND window = win::createWindowEx(0, "GfxPresentClass", "game", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                                 320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(dd->setCooperativeLevel(window, kCoopFullscreen | kCoopExclusive | kCoopAllowModeX), kOk);
    for (std::uint32_t colour : {0xFF00FF00u, 0xFFFF0000u}) {
        ASSERT_EQ(device->beginScene(), kOk);
        device->clear(0, nullptr, kClearTarget | kClearZBuffer, colour, 1.0f, 0);
        // The blue quad covers only the corner up to 8, 8. Pixel 20, 20 therefore shows the clear
        // and pixel 2, 2 the draw.
        draw(Primitive::TriangleFan, quad(0, 0, 8, 8, 0.5f, 0xFF0000FFu));
        device->endScene();
        ASSERT_EQ(primary->flip(nullptr, kFlipWait), kOk);
        const Rgb shown = pixel(20, 20, true);
        EXPECT_EQ(shown.r, int(colour >> 16 & 0xFF));
        EXPECT_EQ(shown.g, int(colour >> 8 & 0xFF));
        EXPECT_EQ(pixel(2, 2, true).b, 255);
    }
    // Headless there is no retrace to wait for: the flips leave the swap interval as it was.
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    // Leaves exclusive mode while its window still exists, and only then destroys the window.
    dd->setCooperativeLevel(nullptr, kCoopNormal);
    win::destroyWindow(window);
}

TEST_F(Surfaces, PendingFlipAnswersStillDrawingUntilAWaitingFlip)
{
    // One pending flip is used up by one refused call, so the second try succeeds without waiting.
    failureInjection().pendingFlips = 1;
    EXPECT_EQ(primary->flip(nullptr, 0), kWasStillDrawing);
    EXPECT_EQ(primary->flip(nullptr, 0), kOk);
    // Five is more than the one refused lock can use up. The lock that succeeds after the waiting
    // flip thus shows that the flip cleared all the remaining ones.
    failureInjection().pendingFlips = 5;
    SurfaceDesc desc;
    EXPECT_EQ(primary->lock(nullptr, &desc, 0, nullptr), kWasStillDrawing);
    EXPECT_EQ(primary->flip(nullptr, kFlipWait), kOk);
    EXPECT_EQ(primary->lock(nullptr, &desc, 0, nullptr), kOk);
    primary->unlock(nullptr);
}

// While lost, the texture can be neither bound nor locked. Restoring makes it usable again but
// does not bring its contents back, so a caller has to fill it anew.
TEST_F(Surfaces, LostTextureRefusesUseUntilRestoredAndKeepsNoTexels)
{
    Surface* texture = makeSurface(format565(), 2, 2);
    // Four texels of 0xABAB, two to a 4-byte row: a value that cannot be mistaken for the zero
    // read after the restore.
    fill(texture, std::vector<std::uint8_t>(8, 0xAB), 4);
    loseSurface(texture);
    EXPECT_EQ(texture->isLost(), kSurfaceLost);
    EXPECT_EQ(device->setTexture(0, texture), kSurfaceLost);
    SurfaceDesc desc;
    EXPECT_EQ(texture->lock(nullptr, &desc, kLockWait, nullptr), kSurfaceLost);
    EXPECT_EQ(texture->restore(), kOk);
    EXPECT_EQ(texture->isLost(), kOk);
    EXPECT_EQ(texel(texture), 0u);
    EXPECT_EQ(device->setTexture(0, texture), kOk);
    // Unbinds the texture from the stage before its reference is dropped.
    device->setTexture(0, nullptr);
    texture->release();
}

// A mode change loses the plain texture and the primary, while one created with
// kCaps2TextureManage stays usable. The lost primary refuses to flip even with the wait flag, and
// an 8-bit mode is turned down.
TEST_F(Surfaces, ModeChangeLosesUnmanagedSurfacesOnly)
{
    Surface* plain = makeSurface(format565(), 2, 2);
    SurfaceDesc desc;
    // The flags say which fields of the description are filled in, so each field set below has its
    // bit here.
    desc.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    desc.width = desc.height = 2;
    desc.pixelFormat = format565();
    desc.caps.caps = kCapsTexture;
    desc.caps.caps2 = kCaps2TextureManage;
    Surface* managed = nullptr;
    ASSERT_EQ(dd->createSurface(&desc, &managed, nullptr), kOk);
    ASSERT_EQ(dd->setDisplayMode(kWidth, kHeight, 16, 0, 0), kOk);
    EXPECT_EQ(plain->isLost(), kSurfaceLost);
    EXPECT_EQ(managed->isLost(), kOk);
    EXPECT_EQ(primary->isLost(), kSurfaceLost);
    EXPECT_EQ(primary->flip(nullptr, kFlipWait), kSurfaceLost);
    EXPECT_EQ(dd->setDisplayMode(kWidth, kHeight, 8, 0, 0), kInvalidMode);
    plain->release();
    managed->release();
}

TEST_F(Surfaces, InjectedFailuresReachTheCaller)
{
    // A reference to the shared settings, so each assignment takes effect on the calls that follow
    // it. The steps depend on this order.
    FailureInjection& inject = failureInjection();
    DirectDraw* other = nullptr;
    Guid guid;
    // Any GUID that names no driver is refused; a null one asks for the default, which the next
    // call uses.
    guid.data1 = 7;
    EXPECT_EQ(directDrawCreateEx(&guid, &other), kInvalidDirectDrawGuid);
    inject.failDirectDrawCreate = true;
    EXPECT_NE(directDrawCreateEx(nullptr, &other), kOk);
    EXPECT_EQ(other, nullptr);
    inject.failDirectDrawCreate = false;

    // The refusal applies to the video memory texture only. The same layout passes once the caps
    // describe a source surface, and those caps stay in desc for the creations after it.
    inject.rejectedFormats = {format8888()};
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    desc.width = desc.height = 128;
    desc.pixelFormat = format8888();
    desc.caps.caps = kCapsTexture | kCapsVideoMemory;
    Surface* s = nullptr;
    EXPECT_EQ(dd->createSurface(&desc, &s, nullptr), kInvalidPixelFormat);
    desc.caps.caps = kCapsMipMap | kCapsComplex; // a source surface takes any layout
    ASSERT_EQ(dd->createSurface(&desc, &s, nullptr), kOk);
    s->release();
    // A count, not a switch: the first creation fails and the identical one after it succeeds.
    inject.failSurfaceCreate = 1;
    EXPECT_EQ(dd->createSurface(&desc, &s, nullptr), kOutOfVideoMemory);
    EXPECT_EQ(dd->createSurface(&desc, &s, nullptr), kOk);
    s->release();

    Device* second = nullptr;
    // Fails the hardware type alone, so a caller can fall back to the software type on the same
    // back buffer.
    inject.failHardwareDevice = 1;
    EXPECT_EQ(d3d->createDevice(DeviceType::Hardware, back, &second), kInitFailed);
    ASSERT_EQ(d3d->createDevice(DeviceType::Software, back, &second), kOk);
    second->release();

    inject.failStateBlockEnd = 1;
    // Starts non-zero so that the check for 0 proves the failing end wrote the handle.
    std::uint32_t handle = 99;
    ASSERT_EQ(device->beginStateBlock(), kOk);
    // Recording does not nest: a second begin is refused while the first block is still open.
    EXPECT_EQ(device->beginStateBlock(), kInBegin);
    device->setRenderState(RenderState::AlphaTestEnable, 1);
    EXPECT_NE(device->endStateBlock(&handle), kOk);
    EXPECT_EQ(handle, 0u);
    inject.failRenderState = std::uint32_t(RenderState::ZBias);
    EXPECT_NE(device->setRenderState(RenderState::ZBias, 0), kOk);

    inject.validatePasses = 2;
    std::uint32_t passes = 0;
    EXPECT_EQ(device->validateDevice(&passes), kOk);
    EXPECT_EQ(passes, 2u);

    inject.noZFormats = true;
    int offered = 0;
    // The comma expression counts the format and then returns true to go on enumerating. A total
    // of 0 means the callback was never called.
    d3d->enumZBufferFormats(DeviceType::Hardware, [](PixelFormat*, void* n) { return ++*static_cast<int*>(n), true; },
                            &offered);
    EXPECT_EQ(offered, 0);
}

TEST_F(Surfaces, DeviceCapsAndDisplayEnumeration)
{
    DeviceDesc caps;
    ASSERT_EQ(device->getCaps(&caps), kOk);
    EXPECT_TRUE(caps.triRasterCaps & kRasterCapsWBuffer);
    EXPECT_LT(caps.guardBandLeft, -1.0f);
    // The settings are read on each getCaps, so the existing device reports the reduced caps
    // without being created again.
    failureInjection().noWBuffer = true;
    failureInjection().noGuardBand = true;
    device->getCaps(&caps);
    EXPECT_FALSE(caps.triRasterCaps & kRasterCapsWBuffer);
    EXPECT_EQ(caps.guardBandLeft, 0.0f);
    int devices = 0;
    // Even with all three flags the list holds one display, passed with a null GUID. The lambda
    // captures nothing and counts through the context pointer.
    directDrawEnumerateEx([](const Guid* g, const char*, const char* driver, void* n, void*) {
        EXPECT_EQ(g, nullptr);
        EXPECT_STREQ(driver, "display");
        return ++*static_cast<int*>(n), true;
    }, &devices, kEnumAttachedSecondary | kEnumDetachedSecondary | kEnumNonDisplay);
    EXPECT_EQ(devices, 1);
}

} // namespace
} // namespace gfxtest
