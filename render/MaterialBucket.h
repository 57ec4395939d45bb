#pragma once
// A material bucket: the primitives of one (bitmap, frame[, blend kind]) gathered for one flush.

#include <cstdint>

// One batch of a bucket's list in the back end's own vertex form; back ends may derive their own
// batch records from it.
struct RasterBatch {
    RasterBatch* next = nullptr;
    int vertexCount = 0;
    const void* vertices = nullptr;
};

struct MaterialBucket {
    // Bucket flags.
    static constexpr std::uint32_t Flag40Copy = 0x1; // material flag 0x40
    static constexpr std::uint32_t Translucent = 0x2;
    static constexpr std::uint32_t TexelFormat = 0xC;
    static constexpr std::uint32_t ColourKeyed = 0x10;
    static constexpr std::uint32_t Texels16 = 0x20;
    static constexpr std::uint32_t Flag20Copy = 0x40; // material flag 0x20
    static constexpr std::uint32_t ClampU = 0x80; // material flag 0x100
    static constexpr std::uint32_t ClampV = 0x100; // material flag 0x200
    static constexpr std::uint32_t SharpFilter = 0x200; // material flag 0x80
    static constexpr std::uint32_t Additive = 0x400; // material flag 0x800 (translucent buckets)

    MaterialBucket* lower = nullptr;
    MaterialBucket* higher = nullptr;
    std::uint16_t bitmapId = 0;
    std::int16_t frame = 0;
    std::uint16_t widthCode = 0;
    std::uint16_t heightCode = 0;
    std::uint32_t flags = 0;
    std::uint32_t colourKey = 0; // 0x00RRGGBB
    std::uint32_t alpha = 0;     // constant alpha of a translucent material
    RasterBatch* batches = nullptr;
    std::int32_t sScale = 0;
    std::int32_t tScale = 0;

    int texelFormat() const { return static_cast<int>((flags & TexelFormat) >> 2); }
};

// One translucent primitive waiting in a depth bin.
struct TranslucentRecord {
    TranslucentRecord* lower = nullptr;
    TranslucentRecord* higher = nullptr;
    float depthKey = 0.0f; // the depth of its nearest vertex
    MaterialBucket* bucket = nullptr;
    int vertexCount = 0;
    const void* vertices = nullptr;
};
