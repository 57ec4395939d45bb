#pragma once
// The record a usecode handler receives: the event's item, its other item and two integers. The
// dispatcher owns it for the one call; a handler that keeps the items copies the handles.

#include "world/ItemHandle.h"

#include <cstdint>

struct UsecodeArgs {
    ItemHandle item;
    ItemHandle other;
    std::int32_t arg = 0;
    std::int32_t value = 0;
};

using UsecodeHandler = void (*)(UsecodeArgs* args);

// Usecode event numbers.
namespace usecodeEvent {
constexpr int None = 0;
constexpr int Query = 1;
constexpr int Trigger = 2;
constexpr int Use = 3;
constexpr int Contact = 4;
constexpr int FastArea = 5;
constexpr int Damage = 6;
constexpr int Equip = 8;
constexpr int DrawList = 10;
constexpr int DragRelease = 11;
constexpr int Drop = 12;
constexpr int Appeared = 13;
constexpr int Disappearing = 14;
constexpr int Count = 15;
} // namespace usecodeEvent

// A contact event's value (its second integer; the first is the contact record's own value): a
// touch that began or ended, or one a sweep flagged.
constexpr std::int32_t contactEnded = 0;
constexpr std::int32_t contactBegan = 1;

// One registration: the handler of an event for an item type (an NPC number in the talk tables).
// A table ends with a row whose handler is null.
struct UsecodeHandlerRow {
    std::uint16_t type;
    std::uint8_t event;
    std::uint8_t zero;
    UsecodeHandler handler;
};
