#pragma once
// The software rasterizer's test fixture: a 64 x 48 16-bit canvas with a shade table built from a
// known palette, frames stored as bitmaps, and the coverage, interpolation and shade formulas the
// read-back pixels are compared with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "core/BitmapFrameHeader.h"
#include "core/Canvas.h"
#include "render/Material.h"
#include "render/SoftwareRasterizer.h"
#include "render/TextureBitmapSource.h"

namespace softtest {

constexpr int Width = 64;
constexpr int Height = 48;

// Frames as stored: 20-byte header, one row offset per row, then the texels.
class FrameSource : public TextureBitmapSource {
public:
    void add(int id, int log2W, int log2H, std::vector<std::uint8_t> texels, bool opaque)
    {
        TextureSourceInfo info;
        info.log2Width = static_cast<std::uint8_t>(log2W);
        info.log2Height = static_cast<std::uint8_t>(log2H);
        infos_[id] = info;
        const int w = 1 << log2W;
        const int h = 1 << log2H;
        std::vector<std::uint8_t> frame(20 + 4 * h);
        const std::uint32_t flags = BitmapFrameHeader::RawRows | (opaque ? BitmapFrameHeader::Opaque : 0);
        std::memcpy(frame.data(), &flags, 4);
        std::memcpy(frame.data() + 4, &w, 4);
        std::memcpy(frame.data() + 8, &h, 4);
        frame.insert(frame.end(), texels.begin(), texels.end());
        frames_[id] = frame;
    }
    const TextureSourceInfo* getInfo(int id) override
    {
        auto it = infos_.find(id);
        return it == infos_.end() ? nullptr : &it->second;
    }
    std::vector<std::uint8_t> readFrame(int id, int) override
    {
        auto it = frames_.find(id);
        return it == frames_.end() ? std::vector<std::uint8_t>{} : it->second;
    }
    std::vector<std::uint8_t> readFrameMip(int, int, int) override { return {}; }
    std::span<const std::uint8_t> getMipLevel(int, int, int) override { return {}; }
    bool getReleasedIds(std::vector<int>&) override { return false; }
    int flushReleasedIds() override { return 0; }

    std::map<int, TextureSourceInfo> infos_;
    std::map<int, std::vector<std::uint8_t>> frames_;
};

struct Point {
    float x, y;
};

// Signed distance of p from the line a->b, positive inside a clockwise (on screen) triangle.
inline double edgeDistance(Point a, Point b, double px, double py)
{
    const double e = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
    return e / std::hypot(b.x - a.x, b.y - a.y);
}

// Pixel (x, y) is sampled at (x + 0.75, y); nullopt when the sample lies too close to an edge to
// call.
inline std::optional<bool> covers(const Point (&t)[3], int x, int y)
{
    const double sx = x + 0.75;
    const double sy = y;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const double d = edgeDistance(t[i], t[(i + 1) % 3], sx, sy);
        if (std::fabs(d) < 0.01)
            return std::nullopt;
        inside = inside && d > 0;
    }
    return inside;
}

// Linear interpolation of a per-vertex value at the pixel's sample point.
inline double interpolate(const Point (&t)[3], const double (&value)[3], int x, int y)
{
    const double sx = x + 0.75;
    const double sy = y;
    const double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    const double w1 = ((sx - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (sy - t[0].y)) / area;
    const double w2 = ((t[1].x - t[0].x) * (sy - t[0].y) - (sx - t[0].x) * (t[1].y - t[0].y)) / area;
    return value[0] + w1 * (value[1] - value[0]) + w2 * (value[2] - value[0]);
}

class SoftwareRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(canvas.create(Width, Height, 16, nullptr, 1), 1);
        for (int i = 0; i < 256; ++i)
            palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i),
                                                    static_cast<std::uint8_t>(i * 11), 0};
        palette[0] = {0, 0, 0, 0};
        ASSERT_TRUE(raster.shadeTable().buildShadeTable(palette, false, true, 2));
        raster.attachView(&view, &canvas);
        raster.setScreenSize(Width, Height);
        raster.setTextureSource(&source);
        raster.setColourIndex(7);
        untextured.flags = SoftwareRasterizer::MaterialUntextured;
    }

    std::uint16_t pixel(int x, int y) const
    {
        std::uint16_t v;
        std::memcpy(&v, canvas.pixels + (y * canvas.pitch + x) * 2, 2);
        return v;
    }
    // The 5-6-5 colour of a palette index at a shade level, from the shade formulas.
    std::uint16_t shaded(int index, int level) const
    {
        const auto channel = [&](int c) {
            const double f = level / 63.0;
            const double brightness = 1.62 * f + 0.2;
            const double highlight = f >= 0.75 ? (f - 0.75) * (f - 0.75) * 0.8 * 32 : 0.0;
            return static_cast<int>(std::clamp(std::nearbyint((c / 256.0 * brightness + highlight) * 256.0), 0.0, 255.0));
        };
        const auto& e = palette[static_cast<std::size_t>(index)];
        return static_cast<std::uint16_t>(((channel(e[0]) >> 3) << 11) | ((channel(e[1]) >> 2) << 5) | (channel(e[2]) >> 3));
    }
    static SoftwareVertex vertex(Point p, float depth, float grey, float u = 0, float v = 0)
    {
        SoftwareVertex s;
        s.x = p.x;
        s.y = p.y;
        s.depth = depth;
        s.red = s.green = s.blue = grey;
        s.u = u;
        s.v = v;
        return s;
    }
    // Every pixel that can be called is compared with expect(x, y, inside).
    void checkPixels(const Point (&t)[3], const std::function<std::optional<std::uint16_t>(int, int, bool)>& expect)
    {
        int compared = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const auto inside = covers(t, x, y);
                if (!inside)
                    continue;
                const auto want = expect(x, y, *inside);
                if (!want)
                    continue;
                ASSERT_EQ(pixel(x, y), *want) << "pixel " << x << "," << y << " inside " << *inside;
                ++compared;
            }
        EXPECT_GT(compared, 0);
    }

    Canvas canvas;
    ShadeTable::PaletteEntries palette{};
    RasterView view;
    FrameSource source;
    SoftwareRasterizer raster;
    Material untextured;
};

} // namespace softtest
