#pragma once
// Element 3: the armour rating (worn armour plus shield) against the best rating plus 10.

#include <cstdint>

#include "ui/LevelBarGump.h"

class ArmourBarGump : public LevelBarGump {
public:
    static constexpr int Icon = 542;
    static constexpr int Fill = 615;

    ArmourBarGump(Gump* parent, int x, int y);

    int needsRedraw() override;
    int maximum() const { return maximum_; }

protected:
    void level(float& value, float& maximum) const override;

private:
    int maximum_;
    int rating_ = -1;
};
