#pragma once
// One element of the heads-up bar: a small gump under the game view at its place on the screen
// that can flash to draw the eye. The bar decides when it is shown.

#include <cstdint>

#include "Gumps/Gump.h"

class BarElementGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 30;
    static constexpr int Size = 48;

    BarElementGump(Gump* parent, int element, int x, int y);

    // Flashes at rate frames a second with one of the element's animations.
    void flash(int rate, int animation);

    const int element;
    int flashes = 0;
    int flashRate = 0;
    int flashAnimation = 0;
};
