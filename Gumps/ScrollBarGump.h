#pragma once
// A scroll bar: a back and a forward arrow with the track between them. Every change of the
// position is reported to the parent (code 1, value the position).

#include <cstdint>

#include "Gumps/ArrowButtonGump.h"
#include "Gumps/Gump.h"
#include "Gumps/ScrollTrackGump.h"

class ScrollBarGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 4;

    ScrollBarGump(std::uint32_t serial, Gump* parent, int length, int count, int x, int y, bool vertical, int thickness);
    ~ScrollBarGump() override;

    int onActivate(GumpEvent* event) override;
    virtual void setPosition(int n) { track->setPosition(n); }
    virtual int getPosition() const { return track->getPosition(); }
    virtual void setRange(int count) { track->setRange(count); }

    ArrowButtonGump* back = nullptr;
    ArrowButtonGump* forward = nullptr;
    ScrollTrackGump* track = nullptr;
};
