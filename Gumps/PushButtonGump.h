#pragma once
// A picture button that shows its pressed frame (frame + 1) while held and reports the release
// over it (code: its id, value 0).

#include <cstdint>
#include <vector>

#include "Gumps/PictureButtonGump.h"

class PushButtonGump : public PictureButtonGump {
public:
    PushButtonGump(const GumpId& identity, Gump* parent, int x, int y, std::uint8_t baseFrame, int offset);
    ~PushButtonGump() override;

    int onIdle(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;
    int onMouseLeave(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;

    std::vector<std::uint8_t> bitmap;   // the whole interface bitmap
    std::int32_t pressed = 0;
};
