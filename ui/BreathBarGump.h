#pragma once
// Element 2: the avatar's breath while swimming or diving. It never flashes.

#include "ui/LevelBarGump.h"

class BreathBarGump : public LevelBarGump {
public:
    static constexpr int Icon = 527;
    static constexpr int Fill = 531;

    BreathBarGump(Gump* parent, int x, int y);

    void flash(int, int) override {}
    int needsRedraw() override;

protected:
    void level(float& value, float& maximum) const override;
    void drawIconFrame(int x, int y) override;

private:
    int breath_ = -1;
    int maximum_ = -1;
};
