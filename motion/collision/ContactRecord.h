#pragma once
// One item a collision object touches, with the state of that touch.

#include <cstdint>

#include "world/ItemHandle.h"

class ContactRecord {
public:
    static constexpr std::uint32_t FlagTouching = 0x1;
    static constexpr std::uint32_t FlagAnnounced = 0x2;
    static constexpr std::uint32_t FlagOverlapBox = 0x4;
    static constexpr std::uint32_t FlagFullFit = 0x10;
    static constexpr std::uint32_t FlagSwept = 0x20;

    Item* getItem() const { return item.get(); }

    ContactRecord* next = nullptr;
    ItemHandle item;
    std::uint32_t flags = 0;
    std::int32_t value = 0;
};
