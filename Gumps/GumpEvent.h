/*
 * The type bits are laid out so that one button's gestures follow from each other by shifts and
 * several types can be tested with one mask. Input from the dispatcher starts without a target and
 * takes the default route, while an event with a target goes straight to that gump.
 */
#pragma once
// An event travelling the gump tree: input translated by the dispatcher, or a notification a gump
// posts to another.

#include <cstdint>

class Gump;

struct GumpEvent {
    // Types: one bit each. For each button, up, down, click, double click and hold are up,
    // up << 1, up << 2, up << 3 and up << 4.
    static constexpr std::uint32_t Idle = 0x1;
    static constexpr std::uint32_t LeftUp = 0x2;
    static constexpr std::uint32_t LeftDown = 0x4;
    static constexpr std::uint32_t LeftClick = 0x8;
    static constexpr std::uint32_t LeftDoubleClick = 0x10;
    static constexpr std::uint32_t LeftHold = 0x20;
    static constexpr std::uint32_t MiddleUp = 0x40;
    // The middle button's click, double click and hold have no names here, but the shifts still
    // produce them as 0x100, 0x200 and 0x400.
    static constexpr std::uint32_t MiddleDown = 0x80;
    static constexpr std::uint32_t RightUp = 0x800;
    static constexpr std::uint32_t RightDown = 0x1000;
    static constexpr std::uint32_t RightClick = 0x2000;
    static constexpr std::uint32_t RightDoubleClick = 0x4000;
    static constexpr std::uint32_t RightHold = 0x8000;
    static constexpr std::uint32_t Move = 0x10000;
    static constexpr std::uint32_t Key = 0x20000;
    static constexpr std::uint32_t Leave = 0x80000;
    static constexpr std::uint32_t Notify = 0x100000;
    static constexpr std::uint32_t Command = 0x200000;
    static constexpr std::uint32_t Char = 0x800000;
    // Bits 1 to 16: every button type, including the unnamed middle ones, and Move. Idle at bit 0
    // and Leave at bit 19 fall outside.
    static constexpr std::uint32_t MouseTypes = 0x1FFFE;
    static constexpr std::uint32_t ButtonUps = LeftUp | MiddleUp | RightUp;
    static constexpr std::uint32_t ButtonDowns = LeftDown | MiddleDown | RightDown;
    // Types that do not depend on the pointer position.
    static constexpr std::uint32_t PointFree = 0x3A0000;

    // Modifier bits.
    static constexpr std::uint32_t LeftHeld = 0x1;
    static constexpr std::uint32_t RightHeld = 0x2;
    static constexpr std::uint32_t ShiftHeld = 0x4;
    static constexpr std::uint32_t CtrlHeld = 0x8;
    static constexpr std::uint32_t MiddleHeld = 0x10;
    // Tells a key press from a release, as both have the type Key; button downs carry it too.
    static constexpr std::uint32_t Press = 0x20;
    static constexpr std::uint32_t AltHeld = 0x40;
    static constexpr std::uint32_t LeftCtrl = 0x80;
    static constexpr std::uint32_t RightCtrl = 0x100;
    static constexpr std::uint32_t LeftAlt = 0x200;
    static constexpr std::uint32_t RightAlt = 0x400;
    static constexpr std::uint32_t LeftShift = 0x800;
    static constexpr std::uint32_t RightShift = 0x1000;
    // Set when the event comes too late after, or too far from, the one before it to belong to the
    // same click.
    static constexpr std::uint32_t Apart = 0x4000;
    static constexpr std::uint32_t Extended = 0x8000;
    static constexpr std::uint32_t Repeat = 0x10000;

    std::uint32_t type = Idle;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t key = 0;
    std::int32_t value = 0;
    std::uint32_t modifiers = 0;
    Gump* target = nullptr;
    Gump* source = nullptr;

    GumpEvent() = default;
    // The argument order differs from the field order: source comes before target, and value is
    // last. modifiers stays 0 for the caller to fill in.
    GumpEvent(std::uint32_t eventType, std::int32_t px, std::int32_t py, std::int32_t keyCode, Gump* from, Gump* to, std::int32_t extra)
        : type(eventType), x(px), y(py), key(keyCode), value(extra), target(to), source(from)
    {
    }
};
