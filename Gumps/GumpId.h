#pragma once
// The identity a gump is constructed with: the id (kind in the high 16 bits, serial in the low 16),
// its guard (the id's complement) and a free tag word.

#include <cstdint>

struct GumpId {
    std::uint32_t id = 0;
    std::uint32_t guard = ~0u;
    std::int32_t tag = 0;

    GumpId() = default;
    explicit GumpId(std::uint32_t value) : id(value), guard(~value), tag(0) {}
    GumpId(std::uint32_t value, std::uint32_t guardWord, std::int32_t tagWord) : id(value), guard(guardWord), tag(tagWord) {}

    static constexpr std::uint32_t make(std::uint32_t kind, std::uint32_t serial) { return (kind << 16) | (serial & 0xFFFFu); }
};
