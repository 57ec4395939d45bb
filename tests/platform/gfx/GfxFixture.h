#pragma once
// A device on a small off-screen display: DirectDraw object, primary chain, Z-buffer, device.

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Palette.h"
#include "platform/gfx/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gfxtest {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

gfx::PixelFormat format565();
gfx::PixelFormat format1555();
gfx::PixelFormat format8888();
gfx::PixelFormat format4444();
gfx::PixelFormat formatPalette8();
gfx::PixelFormat formatAlpha8();
gfx::PixelFormat formatDxt1();

// A 32-bit display of kWidth x kHeight on the object and its primary chain with a back buffer.
void makePrimaryChain(gfx::DirectDraw* dd, gfx::Surface*& primary, gfx::Surface*& back);

class GfxFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Texture (or source surface without the texture cap) with mip levels when levels > 1.
    gfx::Surface* makeSurface(const gfx::PixelFormat& f, std::uint32_t w, std::uint32_t h, bool texture = true,
                              std::uint32_t levels = 1);
    // Writes raw texels of level 0 row by row (bytesPerRow each).
    void fill(gfx::Surface* s, const std::vector<std::uint8_t>& bytes, std::uint32_t bytesPerRow);
    // Pixel of the back buffer (front = false) or front buffer, from a read-only lock.
    Rgb pixel(int x, int y, bool front = false);
    void draw(gfx::Primitive type, const std::vector<gfx::ScreenVertex>& v);
    static std::vector<gfx::ScreenVertex> quad(float x0, float y0, float x1, float y1, float z, std::uint32_t diffuse,
                                               float rhw = 1.0f, std::uint32_t specular = 0xFF000000u);

    gfx::DirectDraw* dd = nullptr;
    gfx::Direct3D* d3d = nullptr;
    gfx::Surface* primary = nullptr;
    gfx::Surface* back = nullptr;
    gfx::Surface* zbuffer = nullptr;
    gfx::Device* device = nullptr;
};

} // namespace gfxtest
