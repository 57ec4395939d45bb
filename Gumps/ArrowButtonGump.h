#pragma once
// A scroll bar arrow: a repeating button drawn as a raised (sunken while pressed) frame with an
// arrow pointing along the bar.

#include <cstdint>

#include "Gumps/RepeatButtonGump.h"

class ArrowButtonGump : public RepeatButtonGump {
public:
    enum class Direction { Up, Down, Back, Forward };

    ArrowButtonGump(std::uint32_t serial, Gump* parent, int size, std::uint8_t colour, Direction direction);
    ~ArrowButtonGump() override;

    void draw(const Rect* clip, int x, int y) override;
    void showPressed() override;
    void showReleased() override;

    std::int32_t pressed = 0;
    std::uint8_t colour = 0;
    Direction direction = Direction::Up;
};
