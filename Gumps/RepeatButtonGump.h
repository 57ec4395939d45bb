#pragma once
// A hold button that reports to its parent on every event and every dispatcher run while it is
// held with the pointer on it (code 1, or 2 after a right-click press), and not on release.

#include "Gumps/HoldButtonGump.h"

class RepeatButtonGump : public HoldButtonGump {
public:
    RepeatButtonGump(std::uint32_t serial, Gump* parent);
    ~RepeatButtonGump() override;

    int onIdle(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;

private:
    void repeat();
};
