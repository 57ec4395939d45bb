#pragma once
// The track of a scroll bar with its square thumb: an integer position from 0 to a maximum, set
// by dragging the thumb; the drag's end is reported to the parent (code 1, value 0).

#include <cstdint>

#include "Gumps/Gump.h"

class ScrollTrackGump : public Gump {
public:
    ScrollTrackGump(Gump* parent, int left, int top, int right, int bottom, bool vertical, int count);
    ~ScrollTrackGump() override;

    int onMouse(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;
    virtual void setPosition(int n);
    virtual int getPosition() const { return position; }
    // count positions: maximum count - 1; fewer than 2 leave nothing to scroll.
    virtual void setRange(int count);
    virtual void stepForward(int n) { setPosition(position + n); }
    virtual void stepBack(int n) { setPosition(position - n); }

    // Pixels the thumb travels along the track.
    int travel() const;
    int thumbSide() const { return thumb.right - thumb.left; }
    // The thumb's offset along the track.
    int thumbOffset() const { return vertical ? thumb.top : thumb.left; }

    std::int32_t maximum = 0;
    std::int32_t vertical = 1;
    std::uint8_t dragging = 0;
    Rect thumb{0, 0, 0, 0};
    std::int32_t position = 0;
    std::int32_t step = 0;   // pixels per position, 16.16 fixed point; 0: nothing to scroll

private:
    void placeThumb();
    void setFromPointer(const GumpEvent* event);
};
