#pragma once
// The contents of a terrain file (terrain.%d), read in place from its bytes: the header fields, a
// copy of the chunk table and the address of the first 1024-byte chunk. The bytes must outlive the
// object. Tile words are little-endian u16 pairs.

#include "core/detail/LittleEndian.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TerrainFile {
public:
    static constexpr std::size_t HeaderSize = 152;     // bytes before the chunk table
    static constexpr std::size_t HeaderBlockSize = 128; // kept, not interpreted
    static constexpr std::size_t ChunkSize = 1024;      // 16 x 16 tiles of 4 bytes
    static constexpr int ChunkTiles = 16;               // tiles per chunk side
    static constexpr int MaxExtent = 1 << 16;           // tiles per side, keeps world units in an int
    static constexpr int MaxWorldUnits = MaxExtent * 128; // world units per side of the largest map

    // Checks the header against the size: W and H powers of two from 16 to MaxExtent, the chunk table
    // and at least the filler chunk 0 inside the bytes, every chunk number naming a whole chunk.
    // False (the object cleared) for a refused file; zeroExtent tells a W or H of 0 apart.
    bool parse(const std::uint8_t* data, std::size_t size, bool* zeroExtent = nullptr);
    void clear();
    bool valid() const { return chunks != nullptr; }

    // The four bytes of tile (tx, ty), both reduced with the masks first. Only while valid.
    const std::uint8_t* tile(int tx, int ty) const;
    // The chunk's start in 32-bit words from the first chunk: chunk number x 256; -1 for the filler.
    int chunkWordOffset(int tx, int ty) const;

    std::uint32_t width = 0;  // tiles along x
    std::uint32_t height = 0; // tiles along y
    std::array<std::uint8_t, HeaderBlockSize> headerBlock{};
    std::uint32_t waterHeight = 0; // world units
    float waveAmplitude = 0.0f;    // world units
    std::uint32_t flags = 0;       // 0x2 wraps at the edges
    std::uint32_t word148 = 0;     // kept, not interpreted
    std::vector<std::uint16_t> chunkTable; // (height / 16) rows of stride entries
    std::uint32_t widthMask = 0;
    std::uint32_t heightMask = 0;
    int strideShift = 0; // log2 of the table's row length
    const std::uint8_t* chunks = nullptr;
    std::size_t chunkCount = 0;
};

// Little-endian field of a stored tile or header.
inline std::uint16_t terrainWord(const std::uint8_t* p)
{
    return detail::loadU16(p);
}
