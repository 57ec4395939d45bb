/*
 * Reuses the vital bar for mana, overriding how its values are read.
 */
#pragma once
// Element 1: the avatar's mana.

#include "ui/VitalBarGump.h"

class ManaBarGump : public VitalBarGump {
public:
    static constexpr int Icon = 528;
    static constexpr int Fill = 572;

    ManaBarGump(Gump* parent, int x, int y);

protected:
    void read(int& value, int& maximum, int& extra) const override;
};
