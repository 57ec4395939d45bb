// One frame of 10,000 textured triangles, a third of them translucent, through the Direct3D 7 and
// the Direct3D 6 back ends (projection, classification, buckets, batches, depth bins, flush, flip) at 640 x 480 and
// 1920 x 1080, together covering the screen about three times. The frame ends with a read of one
// shown pixel so that the GPU work is inside the measured time.

#include "bench/BenchWindow.h"
#include "platform/gfx/Surface.h"
#include "platform/win/Window.h"
#include "render/BitmapInfo.h"
#include "render/D3D6Rasterizer.h"
#include "render/Material.h"
#include "tests/render/directx/FakeBitmapSource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <list>
#include <map>
#include <random>

namespace {

// Times a whole frame of one fixed random scene, using a single templated body for both back ends.
// A bitmap source builds a few patterned textures in memory, and the set-up places triangles on
// the screen and projects them back into camera space. The timed loop then only clears, submits,
// flushes, shows and reads back. Geometry and materials are built before the loop, so their cost
// stays out of the result.
constexpr int triangleCount = 10000;
constexpr int bitmapCount = 8;

class Bitmaps : public BitmapInfoSource {
public:
    Bitmaps()
    {
        for (int id = 0; id < bitmapCount; ++id) {
            // Indexing creates the entry. Map nodes stay put as later ids are added, so pointers
            // handed out by getInfo remain good while this object lives.
            BitmapInfo& info = infos[3000 + id];
            info.valid = 1;
            // Must agree with the sizes on the next line: 2 to the power 6 is 64.
            info.log2Width = info.log2Height = 6;
            info.width = info.height = info.frameWidth = info.frameHeight = 64;
            info.texelLayout = id % 2;
            info.texels16 = 1;
            info.noColourKey = 1;
            info.frameCount = 1;
            std::vector<std::uint8_t> texels(64 * 64 * 2);
            for (std::size_t i = 0; i < texels.size(); i += 2) {
                // The remainder is taken before the OR, so the top bit is set in each texel. With
                // id 1 and i 0, 1111 gives 0x8457, stored low byte first as 57 84.
                const std::uint16_t t = std::uint16_t(0x8000 | (i * 37 + std::size_t(id) * 1111) % 0x7FFF);
                texels[i] = std::uint8_t(t);
                texels[i + 1] = std::uint8_t(t >> 8);
            }
            texture.add(3000 + id, textureSourceInfo(info), {texels});
        }
    }
    const BitmapInfo* getInfo(int id) const override
    {
        auto it = infos.find(id);
        return it == infos.end() ? nullptr : &it->second;
    }
    std::map<int, BitmapInfo> infos;
    FakeBitmapSource texture;
};

template <class Backend>
void frame(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    // Declared before the rasterizer, which is given pointers to it, so it is destroyed after it.
    Bitmaps bitmaps;
    Backend rasterizer(benchWindow("D3D7BenchWindow"));
    rasterizer.setBitmapSource(&bitmaps);
    rasterizer.setTextureBitmaps(&bitmaps.texture);
    rasterizer.setNearClipDistance(1.0f);
    rasterizer.setMiddleClipDistance(5000.0f);
    if (!rasterizer.init(width, height, 32)) {
        state.SkipWithError("the back end could not start");
        return;
    }
    rasterizer.setFarClipDistance(5000.0f);
    RasterView view;
    view.centreX = float(width) / 2;
    view.centreY = float(height) / 2;
    // A focal length of half the width puts the left and right screen edges at x = -depth and
    // +depth, a 90 degree horizontal view.
    view.focalX = view.focalY = view.centreX;
    view.farClip = 5000.0f;
    rasterizer.setView(&view);

    // Camera-space triangles spread over the view, each about 3 / 10,000 of the screen.
    struct Triangle {
        RasterVertex v[3];
        int material;
    };
    std::vector<Triangle> triangles(triangleCount);
    // The fixed seed gives both back ends the same scene at a given size.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Leg of a right triangle whose area, side * side / 2, is 3 / 10,000 of the screen: about 13.6
    // pixels at 640 x 480.
    const float side = std::sqrt(2.0f * 3.0f * float(width) * float(height) / triangleCount);
    for (Triangle& t : triangles) {
        const float depth = 50.0f + 400.0f * unit(random);
        // Leaving room for one leg keeps all three corners on the screen.
        const float sx = unit(random) * (float(width) - side);
        const float sy = unit(random) * (float(height) - side);
        const float xs[3] = {sx, sx + side, sx};
        const float ys[3] = {sy, sy, sy + side};
        for (int i = 0; i < 3; ++i) {
            RasterVertex& v = t.v[i];
            v.depth = depth;
            // Inverse of the projection: at width 640, screen x 480 and depth 100 give (480 - 320)
            // * 100 / 320 = 50. The y line swaps its operands because screen y grows downwards.
            v.x = (xs[i] - view.centreX) * depth / view.focalX;
            v.y = (view.centreY - ys[i]) * depth / view.focalY;
            v.red = v.green = v.blue = 255.0f;
            v.alpha = 255.0f;
            v.u = float(i == 1);
            v.v = float(i == 2);
        }
        t.material = int(random() % (bitmapCount * 3));
    }
    std::vector<Material> materials(bitmapCount * 3);
    for (int i = 0; i < int(materials.size()); ++i) {
        materials[std::size_t(i)].bitmapId = std::uint16_t(3000 + i % bitmapCount);
        // Materials 16 to 23 of the 24 are translucent, which makes the third; material 17 is
        // bitmap 3001 with alpha 160.
        materials[std::size_t(i)].alpha = i >= 2 * bitmapCount ? 160 : 255;
    }

    for (auto _ : state) {
        rasterizer.clear(255, 0xFFFF);
        rasterizer.beginScene();
        for (Triangle& t : triangles) {
            rasterizer.setMaterial(materials[std::size_t(t.material)]);
            rasterizer.drawTriangleCamera(t.v[0], t.v[1], t.v[2], Rasterizer::DrawToFarClip);
        }
        rasterizer.flush(15);
        rasterizer.endScene();
        rasterizer.showFrame();
        gfx::SurfaceDesc desc;
        if (gfx::succeeded(rasterizer.primarySurface()->lock(nullptr, &desc, gfx::kLockReadOnly | gfx::kLockWait,
                                                             nullptr))) {
            benchmark::DoNotOptimize(*static_cast<volatile std::uint8_t*>(desc.surface));
            // Reached only after a successful lock, so the two calls stay paired.
            rasterizer.primarySurface()->unlock(nullptr);
        }
    }
}

// Wall time is used because waiting for the GPU takes little CPU time and would otherwise go
// uncounted.
BENCHMARK(frame<D3D7Rasterizer>)->Name("d3d7")->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(frame<D3D6Rasterizer>)->Name("d3d6")->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
