// One frame of 10,000 textured triangles, a quarter of them translucent, through the Glide back
// end at its largest screen (1600 x 1200) on the headless device; the frame ends when the card is
// idle.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "render/GlideEntryPoints.h"
#include "render/GlideRasterizer.h"
#include "render/Material.h"
#include "tests/render/glide/FakeBitmaps.h"

namespace {

constexpr int kTriangles = 10000;
constexpr int kBitmaps = 16;

void glideFrame(benchmark::State& state)
{
    FakeBitmaps bitmaps;
    // Bitmap ids run from 1 to 16. The pixel value is cut to 16 bits, so the last one, 0x11110,
    // becomes 0x1110.
    for (int id = 0; id < kBitmaps; ++id)
        bitmaps.add(id + 1, solidBitmap(6, 0, std::uint16_t(0x1111 * (id + 1))));
    GlideRasterizer raster;
    raster.setBitmapSource(&bitmaps);
    raster.setTextureSource(&bitmaps);
    raster.setFarClipDistance(5000.0f);
    if (!raster.init(1600, 1200, 16)) {
        state.SkipWithError("the Glide device cannot start");
        return;
    }
    raster.enableDepthBuffer(2);
    raster.setDepthCompare(3);
    raster.setDepthWrite(true);

    // The triangles are built before the timed loop, so neither the random numbers nor the
    // clamping count in the frame.
    struct Triangle {
        RasterVertex v[3];
        int bitmap;
        bool translucent;
    };
    std::vector<Triangle> triangles(kTriangles);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0.0f, 1600.0f), y(0.0f, 1200.0f), depth(10.0f, 4000.0f);
    for (int i = 0; i < kTriangles; ++i) {
        Triangle& t = triangles[std::size_t(i)];
        const float cx = x(random), cy = y(random), d = depth(random);
        const float dx[3] = {0, 40, 0}, dy[3] = {0, 0, 40}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
        for (int k = 0; k < 3; ++k) {
            // Clamping keeps each vertex on the screen: with cx at 1590 the second corner lands on
            // 1599 instead of 1630, which makes the triangle narrower.
            t.v[k].x = std::min(1599.0f, cx + dx[k]);
            t.v[k].y = std::min(1199.0f, cy + dy[k]);
            t.v[k].depth = d;
            t.v[k].red = t.v[k].green = t.v[k].blue = 200;
            t.v[k].alpha = 128;
            t.v[k].u = u[k];
            t.v[k].v = v[k];
        }
        // Integer division gives runs of 625: i = 624 still yields 1, i = 625 yields 2 and i =
        // 9999 yields 16.
        t.bitmap = 1 + i * kBitmaps / kTriangles; // in material runs, as meshes submit them
        t.translucent = i % 4 == 0;
    }

    for (auto _ : state) {
        raster.clear(255, 0xFFFF);
        for (const Triangle& t : triangles) {
            Material m;
            m.bitmapId = std::uint16_t(t.bitmap);
            // Every vertex carries alpha 128, so only the material's alpha tells the two kinds
            // apart.
            m.alpha = t.translucent ? 128 : 255;
            raster.setMaterial(m);
            raster.queueTriangle(t.v[0], t.v[1], t.v[2], Rasterizer::DrawToFarClip);
        }
        // Queued triangles are flushed before the frame is shown, and the wait for the idle card
        // comes last, still inside the timed loop.
        raster.flush(15);
        raster.showFrame();
        glideEntryPoints.grSstIdle();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

BENCHMARK(glideFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
