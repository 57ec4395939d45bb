#pragma once
// Element 0: the avatar's hit points, with the poison still to take shown at the fill's right end
// and the alternate fill while the serpent venom mark is set.

#include "ui/VitalBarGump.h"

class HealthBarGump : public VitalBarGump {
public:
    static constexpr int Icon = 529;
    static constexpr int Fill = 571;
    static constexpr int VenomFill = 673;
    static constexpr int PoisonFill = 532;

    HealthBarGump(Gump* parent, int x, int y);

protected:
    void read(int& value, int& maximum, int& extra) const override;
    const HudFill& fill() const override;
    void drawOverFill(int x, int y, float f, float s, int w) override;

private:
    HudFill venomFill_;
    HudFill poisonFill_;
};
