#pragma once
// A button that reports its release over it (code 1, or 2 after a right-click press) and shows
// itself pressed while held with the pointer on it. Only one hold button is held at a time.

#include <cstdint>

#include "Gumps/Gump.h"

class HoldButtonGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 2;
    // Hold state bits.
    static constexpr std::uint8_t Held = 0x1;
    static constexpr std::uint8_t PointerOn = 0x2;
    static constexpr std::uint8_t RightPress = 0x4;

    HoldButtonGump(std::uint32_t serial, Gump* parent);
    ~HoldButtonGump() override;

    int onMouse(GumpEvent* event) override;
    virtual void showPressed() = 0;
    virtual void showReleased() = 0;

    static std::uint8_t holdState();

    std::uint8_t enabled = 1;

protected:
    // Shared by the press, move and release handling.
    bool press(const GumpEvent* event, std::uint32_t extraMask);
    void followPointer(const GumpEvent* event);
    void releaseHold(std::uint32_t clearedMask);

    static std::uint8_t holdState_;
    static const HoldButtonGump* held_;
};
