#pragma once
// Builds terrain files (terrain.%d) in the game's format, for the sample data and the tests' fixtures.
// Chunks whose tiles are all zero share the filler chunk 0; the others are numbered in row order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TerrainDataWriter {
public:
    // width and height in tiles: powers of two, at least 16.
    TerrainDataWriter(int width, int height);

    // Corner height in world units (0..16380, stored / 4), keeping the tile's other bits.
    void setHeight(int tx, int ty, int height);
    // Bit 15 of word 0: the quad is cut along the anti-diagonal when set.
    void setSplit(int tx, int ty, bool split);
    // Word 1 = frame + index x 64.
    void setTexture(int tx, int ty, int index, int frame);
    void setTileWords(int tx, int ty, std::uint16_t word0, std::uint16_t word1);

    std::vector<std::uint8_t> bytes() const;
    // Replaces the file; false when it cannot be written whole.
    bool writeFile(const std::string& path) const;

    std::uint32_t waterHeight = 1200; // world units
    float waveAmplitude = 6.5f;       // world units
    std::uint32_t flags = 0;          // 0x2 wraps at the edges
    std::uint32_t word148 = 0;
    std::array<std::uint8_t, 128> headerBlock{};

private:
    std::uint16_t& word(int tx, int ty, int n);

    int width_;
    int height_;
    std::vector<std::uint16_t> words_; // two per tile, row-major by ty
};
