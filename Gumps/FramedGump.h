#pragma once
// A draggable gump drawn as a bevelled or plain frame filled with a colour, with a pen for titles.

#include <cstdint>

#include "Gumps/DraggableGump.h"
#include "Gumps/TextPen.h"

class FramedGump : public DraggableGump {
public:
    static constexpr std::uint8_t Bevelled = 0;
    static constexpr std::uint8_t Plain = 1;

    FramedGump(const GumpId& identity, Gump* parent, int left, int top, int right, int bottom, std::uint8_t colour);
    ~FramedGump() override;

    void draw(const Rect* clip, int x, int y) override;
    // Formats into a bounded 512-byte buffer and prints it at (left + x, top + y + line height).
    void printAt(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));

    std::uint8_t colour = 0;
    std::uint8_t style = Bevelled;
    TextPen pen{0};
};
