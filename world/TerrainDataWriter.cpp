/*
 * Gathers a map's tiles as pairs of 16-bit words and turns them into the bytes of a terrain file.
 * The setters reach one tile at a time through word, and a later call wins where two touch the
 * same bits. bytes cuts the grid into chunks of 16 x 16 tiles and lays out header, chunk table and
 * chunks; writeFile stores that result. The public header fields are read only when bytes runs, so
 * they may change until then.
 */
#include "world/TerrainDataWriter.h"

#include "core/detail/LittleEndian.h"

#include <bit>
#include <fstream>

namespace {

using detail::appendU16;
using detail::appendU32;

} // namespace

// The words start at zero, so tiles that are not set count as empty in bytes.
TerrainDataWriter::TerrainDataWriter(int width, int height)
    : width_(width), height_(height), words_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2)
{
}

std::uint16_t& TerrainDataWriter::word(int tx, int ty, int n)
{
    // No range check. At width 32, word 1 of tile (3, 2) is at (2 x 32 + 3) x 2 + 1 = 135.
    return words_[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(tx)) * 2 +
                  static_cast<std::size_t>(n)];
}

void TerrainDataWriter::setHeight(int tx, int ty, int height)
{
    std::uint16_t& w = word(tx, ty, 0);
    // A height of 1203 is stored as 300, losing the remainder; 16384 would wrap to 0.
    w = static_cast<std::uint16_t>((w & 0xF000) | ((height / 4) & 0x0FFF));
}

void TerrainDataWriter::setSplit(int tx, int ty, bool split)
{
    std::uint16_t& w = word(tx, ty, 0);
    w = static_cast<std::uint16_t>(split ? (w | 0x8000) : (w & 0x7FFF));
}

void TerrainDataWriter::setTexture(int tx, int ty, int index, int frame)
{
    // Replaces the whole word: index 5 with frame 3 gives 323. A frame of 64 or more would run
    // into the index.
    word(tx, ty, 1) = static_cast<std::uint16_t>(frame + index * 64);
}

void TerrainDataWriter::setTileWords(int tx, int ty, std::uint16_t word0, std::uint16_t word1)
{
    word(tx, ty, 0) = word0;
    word(tx, ty, 1) = word1;
}

std::vector<std::uint8_t> TerrainDataWriter::bytes() const
{
    const int stride = width_ / 16;
    const int rows = height_ / 16;
    std::vector<std::uint16_t> table(static_cast<std::size_t>(stride * rows));
    std::vector<std::uint8_t> chunks(1024, 0); // the filler chunk 0
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < stride; ++cx) {
            std::vector<std::uint8_t> chunk;
            bool empty = true;
            for (int j = 0; j < 16; ++j) {
                for (int i = 0; i < 16; ++i) {
                    for (int n = 0; n < 2; ++n) {
                        const std::uint16_t w =
                            words_[(static_cast<std::size_t>(cy * 16 + j) * static_cast<std::size_t>(width_) +
                                    static_cast<std::size_t>(cx * 16 + i)) * 2 + static_cast<std::size_t>(n)];
                        empty = empty && w == 0;
                        appendU16(chunk, w);
                    }
                }
            }
            if (empty)
                continue;
            // Taken before the chunk is appended: with only the filler present, 1024 / 1024 gives
            // number 1. Skipped chunks keep the table's initial 0.
            table[static_cast<std::size_t>(cy * stride + cx)] = static_cast<std::uint16_t>(chunks.size() / 1024);
            chunks.insert(chunks.end(), chunk.begin(), chunk.end());
        }
    }

    std::vector<std::uint8_t> out;
    appendU32(out, static_cast<std::uint32_t>(width_));
    appendU32(out, static_cast<std::uint32_t>(height_));
    out.insert(out.end(), headerBlock.begin(), headerBlock.end());
    appendU32(out, waterHeight);
    appendU32(out, std::bit_cast<std::uint32_t>(waveAmplitude));
    appendU32(out, flags);
    appendU32(out, word148);
    for (std::uint16_t entry : table)
        appendU16(out, entry);
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

bool TerrainDataWriter::writeFile(const std::string& path) const
{
    const std::vector<std::uint8_t> data = bytes();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so a write error that appears only then still reaches good().
    file.close();
    return file.good();
}
