/*
 * Checks the bytes of a terrain file once and then answers tile lookups straight from them. parse
 * settles the extents, the table size and the chunk numbers before it fills in the object, which
 * is why the lookups can index without checks of their own. Both lookups wrap coordinates with the
 * masks and find the chunk through the table.
 */
#include "world/TerrainFile.h"

#include <bit>
#include <cstring>

namespace {

bool validExtent(std::uint32_t n)
{
    // The power of two is what lets masks and a shift replace remainder and multiplication in the
    // lookups.
    return n >= TerrainFile::ChunkTiles && n <= TerrainFile::MaxExtent && std::has_single_bit(n);
}

} // namespace

void TerrainFile::clear()
{
    *this = TerrainFile();
}

bool TerrainFile::parse(const std::uint8_t* data, std::size_t size, bool* zeroExtent)
{
    clear();
    if (zeroExtent)
        *zeroExtent = false;
    if (!data || size < 8)
        return false;
    const std::uint32_t w = detail::loadU32(data);
    const std::uint32_t h = detail::loadU32(data + 4);
    if (w == 0 || h == 0) {
        if (zeroExtent)
            *zeroExtent = true;
        return false;
    }
    if (size < HeaderSize || !validExtent(w) || !validExtent(h))
        return false;

    // The log2 of the chunks per row: width 64 gives 4 chunks and shift 2, so height 32 needs 2 <<
    // 2 = 8 entries.
    const int shift = std::bit_width(w / ChunkTiles) - 1;
    const std::size_t entries = static_cast<std::size_t>(h / ChunkTiles) << shift;
    const std::size_t tableBytes = entries * 2;
    if (tableBytes > size - HeaderSize)
        return false;
    // Rounds down, so a partial chunk at the end is not counted.
    const std::size_t count = (size - HeaderSize - tableBytes) / ChunkSize;
    if (count == 0)
        return false;

    std::vector<std::uint16_t> table(entries);
    for (std::size_t n = 0; n < entries; ++n) {
        table[n] = terrainWord(data + HeaderSize + n * 2);
        if (table[n] >= count)
            return false;
    }

    width = w;
    height = h;
    std::memcpy(headerBlock.data(), data + 8, HeaderBlockSize);
    waterHeight = detail::loadU32(data + 136);
    waveAmplitude = std::bit_cast<float>(detail::loadU32(data + 140));
    flags = detail::loadU32(data + 144);
    word148 = detail::loadU32(data + 148);
    chunkTable = std::move(table);
    widthMask = w - 1;
    heightMask = h - 1;
    strideShift = shift;
    chunks = data + HeaderSize + tableBytes;
    chunkCount = count;
    return true;
}

int TerrainFile::chunkWordOffset(int tx, int ty) const
{
    const std::uint32_t x = static_cast<std::uint32_t>(tx) & widthMask;
    const std::uint32_t y = static_cast<std::uint32_t>(ty) & heightMask;
    const std::uint16_t chunk = chunkTable[((y >> 4) << strideShift) + (x >> 4)];
    // A chunk has 256 tiles of one 32-bit word, so chunk 3 starts at word 768.
    return chunk == 0 ? -1 : chunk * 256;
}

const std::uint8_t* TerrainFile::tile(int tx, int ty) const
{
    const std::uint32_t x = static_cast<std::uint32_t>(tx) & widthMask;
    const std::uint32_t y = static_cast<std::uint32_t>(ty) & heightMask;
    const std::uint16_t chunk = chunkTable[((y >> 4) << strideShift) + (x >> 4)];
    // With width 64, tile (-1, 17) wraps to x 63: table entry (1 << 2) + 3 = 7, then byte (1 x 16
    // + 15) x 4 = 124 of that chunk.
    return chunks + chunk * ChunkSize + ((y & 15) * 16 + (x & 15)) * 4;
}
