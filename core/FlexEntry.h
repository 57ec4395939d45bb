#pragma once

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
        const auto get = [bytes](int at) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8
                                             | static_cast<std::uint32_t>(bytes[at + 2]) << 16
                                             | static_cast<std::uint32_t>(bytes[at + 3]) << 24);
        };
        return {get(0), get(4)};
    }
    void encode(std::uint8_t* bytes) const
    {
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(offset) >> (8 * i));
            bytes[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(size) >> (8 * i));
        }
    }
};
