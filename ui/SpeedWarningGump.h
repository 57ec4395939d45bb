#pragma once
// One of the three warning icons the game view shows while the renderer exceeds a budget: 0 the
// polygons a frame, 1 the number of cached meshes, 2 their memory. 64 x 64 pixels at the root's
// left edge, one above the other.

#include <cstdint>
#include <vector>

#include "Gumps/Gump.h"

class SpeedWarningGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 16;
    static constexpr int Size = 64;
    static constexpr int Bitmaps[3] = {573, 560, 563};

    SpeedWarningGump(Gump* parent, int warning);

    void draw(const Rect* clip, int x, int y) override;

    const int warning;

private:
    std::vector<std::uint8_t> bitmap_;
};
