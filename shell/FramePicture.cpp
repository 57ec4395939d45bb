/*
 * Takes a copy of the drawn frame and describes where two such copies differ. The comparison
 * counts differing pixels per square tile, joins touching tiles into regions with a flood fill,
 * and prints the regions by falling pixel count. The bounds it prints are those of the tiles: a
 * single pixel at x 20, y 5 is reported as x 16-31, y 0-15.
 */
#include "shell/FramePicture.h"

#include <algorithm>
#include <utility>

#include "scene/GrabbedFrame.h"
#include "scene/WorldView.h"

std::optional<FramePicture> FramePicture::ofBackBuffer(const WorldView& view)
{
    std::optional<GrabbedFrame> frame = view.captureFrame(true);
    if (!frame)
        return std::nullopt;
    return FramePicture(frame->width, frame->height, std::move(frame->pixels16));
}

// The pixel count is not checked against the sizes; differences indexes by width and height, so
// the caller must pass width times height pixels.
FramePicture::FramePicture(int width, int height, std::vector<std::uint16_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels))
{
}

std::string FramePicture::differences(const FramePicture& other) const
{
    if (width_ != other.width_ || height_ != other.height_ || pixels_.size() != other.pixels_.size())
        return "the picture is " + std::to_string(other.width_) + " x " + std::to_string(other.height_) +
               " pixels, not " + std::to_string(width_) + " x " + std::to_string(height_);
    // The differing pixels gathered by tiles; tiles that touch make one region.
    constexpr int Tile = 16;
    // Rounded up so that a part tile at the edge is counted: a height of 600 gives 38 rows, the
    // last one 8 pixels high.
    const int columns = (width_ + Tile - 1) / Tile, rows = (height_ + Tile - 1) / Tile;
    std::vector<int> counts(std::size_t(columns) * std::size_t(rows), 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(width_) + std::size_t(x);
            if (pixels_[at] != other.pixels_[at])
                ++counts[std::size_t(y / Tile) * std::size_t(columns) + std::size_t(x / Tile)];
        }
    struct Region {
        int count = 0, left, right, top, bottom;
    };
    std::vector<Region> regions;
    std::vector<int> regionOf(counts.size(), -1);
    for (std::size_t start = 0; start < counts.size(); ++start) {
        if (counts[start] == 0 || regionOf[start] >= 0)
            continue;
        // The bounds start inside out, so the first tile taken sets all four.
        Region region{0, columns, -1, rows, -1};
        std::vector<std::size_t> open{start};
        // A tile is marked when it is put on the list, not when it is taken off, so it cannot be
        // listed or counted twice.
        regionOf[start] = int(regions.size());
        while (!open.empty()) {
            const std::size_t tile = open.back();
            open.pop_back();
            const int tx = int(tile % std::size_t(columns)), ty = int(tile / std::size_t(columns));
            region.count += counts[tile];
            region.left = std::min(region.left, tx);
            region.right = std::max(region.right, tx);
            region.top = std::min(region.top, ty);
            region.bottom = std::max(region.bottom, ty);
            // Looks at all eight neighbours, diagonals included, clamped to the grid.
            for (int ny = std::max(ty - 1, 0); ny <= std::min(ty + 1, rows - 1); ++ny)
                for (int nx = std::max(tx - 1, 0); nx <= std::min(tx + 1, columns - 1); ++nx) {
                    const std::size_t next = std::size_t(ny) * std::size_t(columns) + std::size_t(nx);
                    if (counts[next] > 0 && regionOf[next] < 0) {
                        regionOf[next] = int(regions.size());
                        open.push_back(next);
                    }
                }
        }
        regions.push_back(region);
    }
    // Regions with equal counts may come in either order, as std::sort is not stable.
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.count > b.count; });
    std::string text;
    for (const Region& region : regions) {
        if (!text.empty())
            text += "; ";
        // Tile numbers become pixels here, cut at the picture's edge: with a width of 632, right
        // tile 39 ends at 631, not 639.
        text += std::to_string(region.count) + " pixels in x " + std::to_string(region.left * Tile) + "-" +
                std::to_string(std::min(region.right * Tile + Tile, width_) - 1) + ", y " +
                std::to_string(region.top * Tile) + "-" + std::to_string(std::min(region.bottom * Tile + Tile, height_) - 1);
    }
    return text;
}
