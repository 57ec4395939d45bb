#pragma once
// A label that owns its text and is kept inside the 640 x 480 screen.

#include <string>

#include "Gumps/LabelGump.h"

class TooltipGump : public LabelGump {
public:
    static constexpr std::uint32_t Kind = 15;

    TooltipGump(Gump* parent, const char* text, int x, int y);
    ~TooltipGump() override;

private:
    std::string owned_;
};
