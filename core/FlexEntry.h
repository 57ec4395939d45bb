#pragma once

#include "core/detail/LittleEndian.h"

#include <cstdint>

// One entry of an archive's table: its data lies at [offset, offset + size) of the archive file.
// Size 0 is an empty entry; a never-written entry is {0, 0}; {-1, -1} answers "no such entry".
struct FlexEntry {
    std::int32_t offset = 0;
    std::int32_t size = 0;

    friend bool operator==(const FlexEntry&, const FlexEntry&) = default;

    // The stored pair: 8 bytes, offset then size, each 32-bit little-endian.
    static FlexEntry decode(const std::uint8_t* bytes)
    {
        return {detail::loadI32(bytes), detail::loadI32(bytes + 4)};
    }
    void encode(std::uint8_t* bytes) const
    {
        detail::storeU32(bytes, static_cast<std::uint32_t>(offset));
        detail::storeU32(bytes + 4, static_cast<std::uint32_t>(size));
    }
};
