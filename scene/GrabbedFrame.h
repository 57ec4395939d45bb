#pragma once
// A frame grabbed from the world view: 16-bit 5-6-5 pixels when flags has bit 10 set, else 8-bit
// palette indices; rows top to bottom, width pixels each.

#include <cstdint>
#include <vector>

struct GrabbedFrame {
    static constexpr std::uint32_t Flag16Bit = 0x400;

    std::uint32_t flags = Flag16Bit;
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels16;
    std::vector<std::uint8_t> pixels8;
};
