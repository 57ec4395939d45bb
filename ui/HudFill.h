#pragma once
// A bar's fill: frame 0 of a fill bitmap drawn whole into a private canvas, one pixel wider and
// taller than the frame in the display's depth, of which a column range is copied to the current
// canvas.

#include <cstdint>
#include <memory>
#include <vector>

class Canvas;

class HudFill {
public:
    explicit HudFill(int bitmap);
    ~HudFill();
    HudFill(const HudFill&) = delete;
    HudFill& operator=(const HudFill&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Columns [from, to) of the frame's full height with column from landing at (x, y); nothing
    // for an empty range.
    void drawColumns(int from, int to, int x, int y) const;

private:
    std::vector<std::uint8_t> bitmap_;
    std::unique_ptr<Canvas> canvas_;
    int width_ = 0;
    int height_ = 0;
};
