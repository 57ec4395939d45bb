/*
 * Builds the small display that the drawing tests share and gives them helpers to make surfaces,
 * fill them, draw and read pixels back. SetUp creates the objects in order of dependence:
 * DirectDraw object, primary chain, Z-buffer, Direct3D interface, device; TearDown releases them
 * in reverse. Tests draw into the back buffer and read it through a lock, so no flip is needed to
 * see a result. Failure injection is shared by the process and is reset at both ends, which keeps
 * one test's settings out of the next.
 */
#include "tests/platform/gfx/GfxFixture.h"

#include <cstring>

namespace gfxtest {

using namespace gfx;

// The values are structure size, flags, four-character code, bits per pixel, then the red, green,
// blue and alpha masks. A format with an alpha mask also needs the kPfAlphaPixels flag.
PixelFormat format565() { return {32, kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0}; }
PixelFormat format1555() { return {32, kPfRgb | kPfAlphaPixels, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000}; }
PixelFormat format8888() { return {32, kPfRgb | kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u}; }
PixelFormat format4444() { return {32, kPfRgb | kPfAlphaPixels, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}; }
PixelFormat formatPalette8() { return {32, kPfPaletteIndexed8 | kPfRgb, 0, 8, 0, 0, 0, 0}; }
PixelFormat formatAlpha8() { return {32, kPfAlpha, 0, 8, 0, 0, 0, 0}; }
PixelFormat formatDxt1() { return {32, kPfFourCC, fourCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0}; }

// Cooperative level and display mode come first, as the primary surface takes its size and format
// from the mode. The caller has to release both surfaces, and must check HasFatalFailure because a
// failed ASSERT returns only from here.
void makePrimaryChain(DirectDraw* dd, Surface*& primary, Surface*& back)
{
    ASSERT_EQ(dd->setCooperativeLevel(nullptr, kCoopNormal), kOk);
    ASSERT_EQ(dd->setDisplayMode(kWidth, kHeight, 32, 0, 0), kOk);
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdBackBufferCount;
    desc.caps.caps = kCapsPrimarySurface | kCapsFlip | kCapsComplex | kCaps3DDevice | kCapsVideoMemory;
    desc.backBufferCount = 1;
    ASSERT_EQ(dd->createSurface(&desc, &primary, nullptr), kOk);
    SurfaceCaps backCaps{kCapsBackBuffer};
    ASSERT_EQ(primary->getAttachedSurface(&backCaps, &back), kOk);
}

void GfxFixture::SetUp()
{
    failureInjection().reset();
    ASSERT_EQ(directDrawCreateEx(nullptr, &dd), kOk) << "no OpenGL 3.3 context";
    makePrimaryChain(dd, primary, back);
    if (HasFatalFailure())
        return;
    SurfaceDesc zdesc;
    zdesc.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    zdesc.caps.caps = kCapsZBuffer | kCapsVideoMemory;
    zdesc.width = kWidth;
    zdesc.height = kHeight;
    zdesc.pixelFormat = {32, kPfZBuffer, 0, 32, 0, 0xFFFFFFFFu, 0, 0};
    ASSERT_EQ(dd->createSurface(&zdesc, &zbuffer, nullptr), kOk);
    // Attached before the device is created, so the back buffer already has its depth buffer when
    // it becomes the render target.
    ASSERT_EQ(back->addAttachedSurface(zbuffer), kOk);
    ASSERT_EQ(dd->queryDirect3D(&d3d), kOk);
    ASSERT_EQ(d3d->createDevice(DeviceType::Hardware, back, &device), kOk);
    // Culling is off so that tests need not care about the winding of their triangles.
    device->setRenderState(RenderState::CullMode, kCullNone);
}

void GfxFixture::TearDown()
{
    // The reverse of creation order; members a failed SetUp never reached are null and skipped.
    for (Object* o : std::initializer_list<Object*>{device, d3d, zbuffer, back, primary, dd})
        if (o)
            o->release();
    failureInjection().reset();
}

Surface* GfxFixture::makeSurface(const PixelFormat& f, std::uint32_t w, std::uint32_t h, bool texture,
                                 std::uint32_t levels)
{
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    desc.width = w;
    desc.height = h;
    desc.pixelFormat = f;
    desc.caps.caps = texture ? kCapsTexture : 0;
    if (levels > 1) {
        desc.flags |= kSdMipMapCount;
        desc.mipMapCount = levels;
        desc.caps.caps |= kCapsMipMap | kCapsComplex;
    }
    Surface* s = nullptr;
    // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller may therefore receive null.
    EXPECT_EQ(dd->createSurface(&desc, &s, nullptr), kOk);
    return s;
}

void GfxFixture::fill(Surface* s, const std::vector<std::uint8_t>& bytes, std::uint32_t bytesPerRow)
{
    SurfaceDesc desc;
    ASSERT_EQ(s->lock(nullptr, &desc, kLockWait, nullptr), kOk);
    auto* dst = static_cast<std::uint8_t*>(desc.surface);
    // 64 bytes at 8 per row make 8 copies. The byte count must be a multiple of bytesPerRow, or
    // the last copy would read past the vector.
    for (std::size_t row = 0; row * bytesPerRow < bytes.size(); ++row)
        std::memcpy(dst + row * std::size_t(desc.pitch), bytes.data() + row * bytesPerRow, bytesPerRow);
    ASSERT_EQ(s->unlock(nullptr), kOk);
}

Rgb GfxFixture::pixel(int x, int y, bool front)
{
    Surface* s = front ? primary : back;
    SurfaceDesc desc;
    EXPECT_EQ(s->lock(nullptr, &desc, kLockWait | kLockReadOnly, nullptr), kOk);
    // Coordinates are not checked: x must be below kWidth and y below kHeight. The four-byte step
    // relies on the 32-bit display mode.
    const auto* row = static_cast<const std::uint8_t*>(desc.surface) + std::size_t(y) * std::size_t(desc.pitch);
    std::uint32_t v = 0;
    std::memcpy(&v, row + x * 4, 4);
    s->unlock(nullptr);
    return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

void GfxFixture::draw(Primitive type, const std::vector<ScreenVertex>& v)
{
    ASSERT_EQ(device->drawPrimitive(type, kFvfScreenVertex, v.data(), std::uint32_t(v.size()), 0), kOk);
}

std::vector<ScreenVertex> GfxFixture::quad(float x0, float y0, float x1, float y1, float z, std::uint32_t diffuse,
                                           float rhw, std::uint32_t specular)
{
    // Corners run round the rectangle from the top left, so they serve directly as a fan or as a
    // list through indices 0, 1, 2, 0, 2, 3. Texture coordinates cover 0 to 1 whatever the size.
    return {{x0, y0, z, rhw, diffuse, specular, 0, 0},
            {x1, y0, z, rhw, diffuse, specular, 1, 0},
            {x1, y1, z, rhw, diffuse, specular, 1, 1},
            {x0, y1, z, rhw, diffuse, specular, 0, 1}};
}

} // namespace gfxtest
