#pragma once
// One set-up triangle of the software rasterizer: its edges cut into left and right segments, the
// rows it covers, and the linear gradients of its depth-and-shade word and texture coordinates.
// Attribute values are fixed point relative to an anchor pixel near the polygon, so that stepping
// by whole pixels and rows is exact.

#include <array>
#include <cstdint>

struct TilePolygon;
// Draws the polygon's spans of one tile into the tile buffer. rows[i] holds the tile-relative
// left and right extents (right exclusive) of tile row firstRow + i.
struct SpanRows {
    int firstRow = 0; // tile-relative
    int count = 0;
    std::array<std::uint8_t, 16> left{};
    std::array<std::uint8_t, 16> right{};
};
using SpanRoutine = void (*)(const TilePolygon& polygon, const SpanRows& rows, std::uint32_t* tile, int tileX,
                             int tileY);

struct TileEdge {
    std::int64_t x = 0;    // 16.16 at firstRow
    std::int64_t step = 0; // 16.16 per row
    int firstRow = 0;
    int lastRow = 0;       // inclusive
    std::int64_t xAt(int row) const { return x + step * (row - firstRow); }
};

struct TilePolygon {
    static constexpr int MaxEdges = 8;
    // Fraction bits of the word accumulators and of the texture coordinate accumulators.
    static constexpr int WordShift = 24;
    static constexpr int TexelShift = 40;

    std::uint32_t flags = 0; // the rasterizer's mode word when it was set up
    int firstRow = 0;
    int lastRow = 0;         // inclusive
    int leftCount = 0;
    int rightCount = 0;
    std::array<TileEdge, MaxEdges> left{};  // ascending last row
    std::array<TileEdge, MaxEdges> right{};
    SpanRoutine routine = nullptr;

    // Anchor pixel and the values there; word * 2^WordShift, u and v in texture sizes * 2^TexelShift.
    int anchorX = 0;
    int anchorY = 0;
    std::int64_t word = 0;
    std::int64_t wordStepX = 0;
    std::int64_t wordStepY = 0;
    std::int64_t u = 0;
    std::int64_t uStepX = 0;
    std::int64_t uStepY = 0;
    std::int64_t v = 0;
    std::int64_t vStepX = 0;
    std::int64_t vStepY = 0;

    std::uint8_t colourIndex = 0;
    const std::uint8_t* texels = nullptr;
    int log2Width = 0;
    int log2Height = 0;

    std::uint32_t wordAt(int x, int y) const
    {
        return static_cast<std::uint32_t>((word + wordStepX * (x - anchorX) + wordStepY * (y - anchorY)) >> WordShift);
    }
};
