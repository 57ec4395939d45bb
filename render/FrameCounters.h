#pragma once
// The per-frame counters the rasterizers add to; the frame metrics read and reset them.

#include <cstdint>

struct FrameCounters {
    std::uint32_t polygons = 0;
    std::uint32_t vertices = 0;
    std::uint32_t turnedAway = 0;
    std::uint32_t directTriangles = 0;
    std::uint32_t bucketOverflows = 0;
    std::uint32_t textureBytesUploaded = 0;
    std::uint32_t textureBytesInUse = 0;
};

extern FrameCounters frameCounters;
