#pragma once
// A drawn frame's pixels, taken from the back buffer before the frame is shown, and where two
// frames differ: exactly, pixel by pixel, with no tolerance.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WorldView;

class FramePicture {
public:
    // The view's back buffer as it was drawn last; none when it cannot be read.
    static std::optional<FramePicture> ofBackBuffer(const WorldView& view);

    FramePicture(int width, int height, std::vector<std::uint16_t> pixels);

    // Where the other picture differs, region by region, the largest first ("<n> pixels in x
    // <a>-<b>, y <c>-<d>; ..."; differing pixels within a tile of 16 pixels of each other make one
    // region), or the two sizes; empty when every pixel is the same.
    std::string differences(const FramePicture& other) const;

private:
    int width_;
    int height_;
    std::vector<std::uint16_t> pixels_;  // 5-6-5, rows top down
};
