#pragma once
// A button showing a frame of the interface bitmap 546; reports clicks and double clicks to its
// parent (code: its id; value 0 click, 1 double click).

#include <cstdint>
#include <vector>

#include "Gumps/Gump.h"

class PictureButtonGump : public Gump {
public:
    static constexpr int InterfaceBitmap = 546;
    static constexpr std::uint8_t NoPicture = 255;

    PictureButtonGump(const GumpId& identity, Gump* parent, int x, int y, std::uint8_t baseFrame, int offset, int right, int bottom);
    ~PictureButtonGump() override;

    int onIdle(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;

    std::vector<std::uint8_t> framePicture;   // the frame's bytes; empty when none
    std::uint8_t baseFrame = NoPicture;
    std::uint8_t frame = 0;
};
