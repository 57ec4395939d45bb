/*
 * Draws squares given in camera space through either DirectX back end and reads the resulting
 * pixels back as red, green and blue numbers. Setup prepares the view and three small bitmaps; a
 * test then calls start(), which makes the rasterizer, so nothing may be selected, drawn or read
 * before it succeeds. select() sets the material for the quad() calls that follow, and at()
 * projects the same camera coordinates through the same view to find the pixel to check. Expected
 * colours come from blend() and are compared within a tolerance.
 */
#pragma once
// The DirectX back ends' test fixture over the GL device: a window, bitmaps, quads in camera space
// and read-back pixels.

#include "render/D3D7FogTable.h"
#include "render/D3D6Rasterizer.h"
#include "render/BitmapInfo.h"
#include "render/Material.h"
#include "render/TgaImage.h"
#include "tests/render/directx/FakeBitmapSource.h"

#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Surface.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <bit>
#include <cstring>
#include <list>
#include <map>
#include <unistd.h>
#include "render/Screenshot.h"

namespace dxtest {



inline constexpr int W = 640;
inline constexpr int H = 480;
// Used for the view, the middle clip distance and the far clip distance alike, and the fog check
// divides a depth by it, so these must stay one value.
inline constexpr float kFar = 1000.0f;

// Bucket formats come from BitmapInfo records; texels from the fake, through the adapter.
class Bitmaps : public BitmapInfoSource {
public:
    // Files one square bitmap under both interfaces: the record goes into infos, and the texture
    // side gets an info derived from that same record, so the two cannot disagree about size or
    // layout. A log2 of 2 gives 4 x 4 texels.
    void add(int id, int log2, int layout, bool sixteen, bool keyed, std::vector<std::uint8_t> texels)
    {
        BitmapInfo& info = infos[id];
        info.valid = 1;
        info.log2Width = info.log2Height = std::uint8_t(log2);
        info.width = info.height = info.frameWidth = info.frameHeight = 1u << log2;
        info.texelLayout = std::uint8_t(layout);
        info.texels16 = sixteen;
        info.noColourKey = !keyed;
        info.frameCount = 1;
        texture.add(id, textureSourceInfo(info), {std::move(texels)});
    }
    const BitmapInfo* getInfo(int id) const override
    {
        // The pointer leads into the map and stays valid while other bitmaps are added.
        auto it = infos.find(id);
        return it == infos.end() ? nullptr : &it->second;
    }
    std::map<int, BitmapInfo> infos;
    FakeBitmapSource texture;
};

struct Rgb {
    int r, g, b;
};

class D3D7 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Injected failures are global state, so they are cleared before and after each test to
        // keep one test's settings out of the next.
        gfx::failureInjection().reset();
        // With these numbers a point at x = -12, z = 5 and depth 20 lands at 320 * -12 / 20 + 320
        // = 128 across and 240 - 320 * 5 / 20 = 160 down.
        view.focalX = view.focalY = 320.0f;
        view.centreX = 320.0f;
        view.centreY = 240.0f;
        view.farClip = kFar;
        makeBitmaps();
    }
    void TearDown() override
    {
        // Goes first, while the bitmaps, materials and view that were handed to it by address or
        // reference still exist.
        rasterizer.reset();
        gfx::failureInjection().reset();
    }

    static win::HWND gameWindow()
    {
        // A static local, so the class is registered and the window created once per process, and
        // every test shares that window.
        static const win::HWND window = [] {
            win::WNDCLASSA c;
            c.lpszClassName = "D3D7TestWindow";
            c.lpfnWndProc = win::defWindowProc;
            win::registerClass(c);
            return win::createWindowEx(0, "D3D7TestWindow", "game", win::WS_POPUP | win::WS_VISIBLE, 0, 0, W, H,
                                       nullptr, nullptr, nullptr, nullptr);
        }();
        return window;
    }

    // Makes the back end chosen by sixth, which must be set beforehand. On a false return the
    // rasterizer pointer is still set but has no far clip distance or view from here, so a test
    // should not go on to draw.
    bool start(D3D7Settings settings = {})
    {
        if (sixth)
            rasterizer = std::make_unique<D3D6Rasterizer>(gameWindow(), settings);
        else
            rasterizer = std::make_unique<D3D7Rasterizer>(gameWindow(), settings);
        rasterizer->setBitmapSource(&bitmaps);
        rasterizer->setTextureBitmaps(&bitmaps.texture);
        rasterizer->setNearClipDistance(1.0f);
        rasterizer->setMiddleClipDistance(kFar);
        if (!rasterizer->init(W, H, 32))
            return false;
        rasterizer->setFarClipDistance(kFar);
        rasterizer->setView(&view);
        return true;
    }

    void makeBitmaps()
    {
        // 4 x 4 with 2 x 2 blocks: grey 200 and the key (254) on top, key and grey 100 below.
        std::vector<std::uint8_t> keyed(16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                keyed[std::size_t(y * 4 + x)] = y < 2 ? (x < 2 ? 200 : 254) : (x < 2 ? 254 : 100);
        bitmaps.add(2001, 2, 0, false, true, keyed);
        // 1-5-5-5: opaque red left, a hole (alpha bit clear) right.
        std::vector<std::uint8_t> argb(32);
        for (int i = 0; i < 16; ++i) {
            // 0xFC00 has the alpha bit and all five red bits set. 0x03E0 is full green with the
            // alpha bit clear, so a hole drawn by mistake shows up as green and not as the black
            // background.
            const std::uint16_t texel = (i % 4) < 2 ? 0xFC00 : 0x03E0;
            // Texels are stored low byte first: 0xFC00 becomes 00 FC.
            argb[std::size_t(2 * i)] = std::uint8_t(texel);
            argb[std::size_t(2 * i + 1)] = std::uint8_t(texel >> 8);
        }
        bitmaps.add(2002, 2, 1, true, false, argb);
        bitmaps.add(2003, 2, 3, false, false, std::vector<std::uint8_t>(16, 0x80));
    }

    // A square in camera space at the depth, centred on (cx, cz), drawn as two triangles.
    void quad(float cx, float cz, float half, float depth, std::uint32_t rgb, float alpha = 255.0f)
    {
        RasterVertex v[4];
        // Corners run from top left clockwise, so the triangles 0-1-2 and 0-2-3 share the diagonal
        // and keep the same winding.
        const float xs[4] = {cx - half, cx + half, cx + half, cx - half};
        const float zs[4] = {cz + half, cz + half, cz - half, cz - half};
        const float us[4] = {0, 1, 1, 0};
        const float vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            // The vertex's y takes the camera's vertical coordinate, which the callers call z; the
            // distance goes into depth.
            v[i].y = zs[i];
            v[i].depth = depth;
            // Colour channels are floats from 0 to 255, not from 0 to 1.
            v[i].red = float(rgb >> 16 & 0xFF);
            v[i].green = float(rgb >> 8 & 0xFF);
            v[i].blue = float(rgb & 0xFF);
            v[i].alpha = alpha;
            v[i].u = us[i];
            v[i].v = vs[i];
        }
        rasterizer->drawTriangleCamera(v[0], v[1], v[2], Rasterizer::DrawToFarClip);
        rasterizer->drawTriangleCamera(v[0], v[2], v[3], Rasterizer::DrawToFarClip);
    }
    // The pixel a camera-space point projects to.
    std::pair<int, int> project(float x, float z, float depth) const
    {
        // Rows count downwards while z points up, hence the minus. Floor sends a point just left
        // of the window to -1, where a plain cast would give column 0. The depth must not be zero.
        return {int(std::floor(view.focalX * x / depth + view.centreX)),
                int(std::floor(view.centreY - view.focalY * z / depth))};
    }
    void select(std::uint16_t bitmap, std::uint8_t alpha = 255, std::uint32_t flags = 0x80)
    {
        Material m;
        m.bitmapId = bitmap;
        m.alpha = m.baseAlpha = alpha;
        m.flags = flags;
        // setMaterial receives a reference, and a list never moves its elements, so materials
        // selected earlier stay where they are as more are added.
        materials.push_back(m);
        rasterizer->setMaterial(materials.back());
    }
    Rgb at(float x, float z, float depth, bool front = true)
    {
        const auto [px, py] = project(x, z, depth);
        return pixel(px, py, front);
    }
    // Reads the primary surface, which shows a drawing only after showFrame(), or the back buffer
    // when front is false. The coordinates must lie inside the window, as they are not checked
    // here.
    Rgb pixel(int px, int py, bool front = true)
    {
        gfx::Surface* s = front ? rasterizer->primarySurface() : rasterizer->backBuffer();
        gfx::SurfaceDesc desc;
        EXPECT_EQ(s->lock(nullptr, &desc, gfx::kLockReadOnly | gfx::kLockWait, nullptr), gfx::kOk);
        // Rows are pitch bytes apart, which may be more than the width needs; the four bytes per
        // pixel match the 32 bits asked for in start().
        const auto* p = static_cast<const std::uint8_t*>(desc.surface) + py * desc.pitch + px * 4;
        std::uint32_t v;
        // Copied out before the unlock, because the locked pointer is valid only until then.
        std::memcpy(&v, p, 4);
        s->unlock(nullptr);
        const auto& f = desc.pixelFormat;
        // Shifts a channel down by its mask's trailing zeros: mask 0xFF00 is shifted by 8. Nothing
        // is scaled, so the results span 0 to 255 only for eight-bit masks.
        auto ch = [&](std::uint32_t mask) { return int((v & mask) >> std::countr_zero(mask)); };
        return {ch(f.redMask), ch(f.greenMask), ch(f.blueMask)};
    }

    // Untextured, keyed, 1-5-5-5 and alpha-8 quads, translucent over opaque and a fogged quad,
    // checked against the blend and fog formulas.
    void referenceScene();

    RasterView view;
    Bitmaps bitmaps;
    std::list<Material> materials;
    std::unique_ptr<D3D7Rasterizer> rasterizer;
    bool sixth = false; // start the Direct3D 6 back end
};

inline void expectRgb(const Rgb& got, int r, int g, int b, int tolerance = 2)
{
    EXPECT_NEAR(got.r, r, tolerance);
    EXPECT_NEAR(got.g, g, tolerance);
    EXPECT_NEAR(got.b, b, tolerance);
}

// The usual source-over mix, rounded to the nearest integer: green 0 over red 255 at alpha 128
// gives 255 * 127 / 255 = 127. Alpha 255 returns the source exactly and 0 the destination.
inline int blend(int source, int destination, int alpha)
{
    return int(std::lround((source * alpha + destination * (255 - alpha)) / 255.0));
}

} // namespace dxtest
