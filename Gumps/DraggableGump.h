#pragma once
// A gump moved by dragging it with the left button and closed by a right click on it.

#include <cstdint>

#include "Gumps/Gump.h"

class DraggableGump : public Gump {
public:
    DraggableGump(const GumpId& identity, Gump* parent);
    ~DraggableGump() override;

    int onMouse(GumpEvent* event) override;
    int onMouseLeave(GumpEvent* event) override;
    bool containsPoint(const GumpEvent* event) override;
    void close() override;
    // A slot kept for the subclasses (layout and sorting operations take its place): the base does
    // nothing, and no gump overrides it.
    virtual void reserved23(int, int) {}

    // Routes the parent's events to this gump until releaseMouse.
    void captureMouse();
    void releaseMouse();

    std::uint8_t dragPending = 0;
    std::uint8_t rightPressed = 0;
    Gump* savedFocus = nullptr;
    std::uint8_t captured = 0;
    std::int32_t grabX = 0;
    std::int32_t grabY = 0;
};
