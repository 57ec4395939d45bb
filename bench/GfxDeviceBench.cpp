// One frame of 10,000 textured triangles, a third of them translucent, drawn through the drawing
// device in indexed batches of 29 triangles, at 640 x 480 and 1920 x 1080, together covering
// the screen about three times. The frame ends with a
// read of the shown picture so that the GPU work is inside the measured time; ReadBack alone
// gives that read's share.

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/Surface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace gfx;

// Owns the display, its surfaces and the device through raw pointers: the constructor fills them
// and the destructor releases them, so a Screen must not be copied.
struct Screen {
    DirectDraw* dd = nullptr;
    Surface* primary = nullptr;
    Surface* back = nullptr;
    Surface* z = nullptr;
    Surface* texture = nullptr;
    Device* device = nullptr;
    Direct3D* d3d = nullptr;

    Screen(std::uint32_t w, std::uint32_t h)
    {
        directDrawCreateEx(nullptr, &dd);
        dd->setCooperativeLevel(nullptr, kCoopNormal);
        dd->setDisplayMode(w, h, 16, 0, 0);
        SurfaceDesc desc;
        desc.flags = kSdCaps | kSdBackBufferCount;
        desc.caps.caps = kCapsPrimarySurface | kCapsFlip | kCapsComplex | kCaps3DDevice;
        desc.backBufferCount = 1;
        dd->createSurface(&desc, &primary, nullptr);
        // The back buffer is created together with the primary surface, so it is fetched here
        // rather than made.
        const SurfaceCaps backCaps{kCapsBackBuffer};
        primary->getAttachedSurface(&backCaps, &back);
        SurfaceDesc zd;
        zd.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
        zd.caps.caps = kCapsZBuffer;
        zd.width = w;
        zd.height = h;
        zd.pixelFormat = {32, kPfZBuffer, 0, 16, 0, 0xFFFF, 0, 0};
        dd->createSurface(&zd, &z, nullptr);
        // The depth buffer has to hang on the back buffer before createDevice takes that surface
        // as its render target.
        back->addAttachedSurface(z);
        dd->queryDirect3D(&d3d);
        d3d->createDevice(DeviceType::Hardware, back, &device);
        SurfaceDesc td;
        td.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat | kSdMipMapCount;
        td.caps.caps = kCapsTexture | kCapsMipMap | kCapsComplex;
        td.width = td.height = 64;
        // Seven levels are the full chain for 64 pixels: 64, 32, 16, 8, 4, 2, 1.
        td.mipMapCount = 7;
        // Five bits each of red, green and blue under the top bit, which is alpha.
        td.pixelFormat = {32, kPfRgb | kPfAlphaPixels, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
        dd->createSurface(&td, &texture, nullptr);
        device->setTexture(0, texture);
        device->setTextureStageState(0, StageState::MinFilter, kFilterLinear);
        device->setTextureStageState(0, StageState::MagFilter, kFilterLinear);
        device->setTextureStageState(0, StageState::MipFilter, kMipLinear);
        device->setTextureStageState(0, StageState::AlphaOp, std::uint32_t(TextureOp::Modulate));
        // The blend factors are set once; Frame only switches blending on and off. A source alpha
        // of 128 gives about half source and half destination.
        device->setRenderState(RenderState::SrcBlend, std::uint32_t(Blend::SrcAlpha));
        device->setRenderState(RenderState::DestBlend, std::uint32_t(Blend::InvSrcAlpha));
    }
    ~Screen()
    {
        // The device goes first, since it uses the surfaces, and the DirectDraw object that
        // created them goes last. Null entries are skipped.
        for (Object* o : std::initializer_list<Object*>{device, d3d, texture, z, back, primary, dd})
            if (o)
                o->release();
    }
    void readBack()
    {
        SurfaceDesc d;
        // The lock is the whole read: it waits until the surface is available, and no pixel is
        // looked at afterwards.
        primary->lock(nullptr, &d, kLockWait | kLockReadOnly, nullptr);
        benchmark::DoNotOptimize(d.surface);
        primary->unlock(nullptr);
    }
};

// Returns three vertices per triangle, the same ones for the same seed. At 640 x 480 size is about
// 6.8, so a triangle covers 2 * size * size, about 92 pixels, and 10,000 of them 921,600, three
// screens. The 10,000 is fixed and not taken from count, so both sets in Frame get triangles of
// one size.
std::vector<ScreenVertex> triangles(std::uint32_t w, std::uint32_t h, int count, std::uint32_t alpha, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(0, float(w)), y(0, float(h)), depth(0.1f, 0.9f);
    // Half-size of a triangle whose area makes all of them cover the screen about three times.
    const float size = std::sqrt(3.0f * float(w) * float(h) / 10000.0f * 2.0f) / 2;
    std::vector<ScreenVertex> v;
    for (int i = 0; i < count; ++i) {
        const float cx = x(random), cy = y(random), z = depth(random);
        // Alpha must fit in a byte: 255 gives 0xFFC0A080 and 128 gives 0x80C0A080.
        const std::uint32_t colour = alpha << 24 | 0xC0A080u;
        // Top, bottom right, bottom left is clockwise on the screen, the winding that Direct3D's
        // default culling keeps.
        v.push_back({cx, cy - size, z, 1 / (z * 100), colour, 0xFF000000u, 0.5f, 0});
        v.push_back({cx + size, cy + size, z, 1 / (z * 100), colour, 0xFF000000u, 1, 1});
        v.push_back({cx - size, cy + size, z, 1 / (z * 100), colour, 0xFF000000u, 0, 1});
    }
    return v;
}

void drawBatches(Device* device, const std::vector<ScreenVertex>& v)
{
    // The indices simply count 0 to 86 and are built on the first call. They are relative to the
    // vertex pointer passed with each batch, so one table serves every batch.
    static std::vector<std::uint16_t> indices = [] {
        std::vector<std::uint16_t> i(87);
        for (std::uint16_t k = 0; k < 87; ++k)
            i[k] = k;
        return i;
    }();
    for (std::size_t first = 0; first < v.size(); first += 87) {
        // The last batch may be short: 6667 triangles are 20,001 vertices, which make 229 full
        // batches and one of 78.
        const std::uint32_t n = std::uint32_t(std::min<std::size_t>(87, v.size() - first));
        device->drawIndexedPrimitive(Primitive::TriangleList, kFvfScreenVertex, &v[first], n, indices.data(), n, 0);
    }
}

void Frame(benchmark::State& state)
{
    const std::uint32_t w = std::uint32_t(state.range(0)), h = std::uint32_t(state.range(1));
    Screen screen(w, h);
    const auto opaque = triangles(w, h, 6667, 255, 1);
    const auto translucent = triangles(w, h, 3333, 128, 2);
    for (auto _ : state) {
        screen.device->beginScene();
        screen.device->clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF808080u, 1.0f, 0);
        // Both states must be set again each frame, because the translucent pass leaves them the
        // other way round.
        screen.device->setRenderState(RenderState::AlphaBlendEnable, 0);
        screen.device->setRenderState(RenderState::ZWriteEnable, 1);
        drawBatches(screen.device, opaque);
        screen.device->setRenderState(RenderState::AlphaBlendEnable, 1);
        // Translucent triangles are unsorted; without depth writes, a near one does not hide a
        // farther one drawn after it.
        screen.device->setRenderState(RenderState::ZWriteEnable, 0);
        drawBatches(screen.device, translucent);
        screen.device->endScene();
        screen.primary->flip(nullptr, kFlipWait);
        // Read after the flip, when the primary surface holds the frame just drawn.
        screen.readBack();
    }
}

void ReadBack(benchmark::State& state)
{
    Screen screen(std::uint32_t(state.range(0)), std::uint32_t(state.range(1)));
    for (auto _ : state)
        screen.readBack();
}

BENCHMARK(Frame)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReadBack)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
