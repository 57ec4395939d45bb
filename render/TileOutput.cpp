/*
 * Turns finished 16 x 16 word tiles into destination pixels through the shade table, or parks them
 * as raw words in a store that a later pass can reload. A tile goes through load (direct mode),
 * drawing into buffer(), then output, which leaves the buffer holding the background word for the
 * next tile. Destination, format, flags and clip persist between tiles, so they are set before the
 * first output. Store and direct modes are independent switches over one shared store.
 */
#include "render/TileOutput.h"

#include <algorithm>
#include <cstring>

#include "render/ShadeTable.h"

TileOutput::TileOutput()
{
    reset();
}

std::uint32_t TileOutput::backgroundWord(int colour, float brightness)
{
    // Level sits in bits 8 to 13 under a depth key of all ones, so 63 is the largest level that
    // does not carry into the depth. Brightness 0.5 with colour 5 gives level 32 and the word
    // 0xFFFFE005.
    int level = static_cast<int>(brightness * 64.0f);
    if (brightness * 64.0f < 1.0f)
        level = 0;
    else if (level > 62)
        level = 63;
    return 0xFFFFC000u + static_cast<std::uint32_t>(level) * 256u + (static_cast<std::uint32_t>(colour) & 0xFFu);
}

void TileOutput::setBackground(int colour, float brightness)
{
    background_ = backgroundWord(colour, brightness);
    // Refills the tile buffer only; a store that already exists keeps its words.
    reset();
}

void TileOutput::reset()
{
    buffer_.fill(background_);
}

void TileOutput::beginTileOutput(std::uint8_t* destination, int rowBytes, int widthPixels, int rows)
{
    destination_ = destination;
    rowBytes_ = rowBytes;
    widthPixels_ = std::max(widthPixels, 0);
    rows_ = std::max(rows, 0);
}

bool TileOutput::setOutputFormat(int bytesPerPixel)
{
    if (bytesPerPixel != 1 && bytesPerPixel != 2 && bytesPerPixel != 4)
        return false;
    bytesPerPixel_ = bytesPerPixel;
    return true;
}

void TileOutput::setOutputFlags(bool widen, bool skipLines)
{
    widen_ = widen;
    skipLines_ = skipLines;
}

void TileOutput::setTileClip(int lastColumn, int lastRow)
{
    // Both limits start at -1, so until this is called output converts no tile and merely resets
    // the buffer.
    lastColumn_ = lastColumn;
    lastRow_ = lastRow;
}

void TileOutput::makeStore()
{
    // Filled once and never cleared here, so switching modes between passes keeps the stored
    // tiles.
    if (store_.empty())
        store_.assign(static_cast<std::size_t>(StoreRowWords) * StoreRows * TileSize, background_);
}

void TileOutput::setTileStore(bool on)
{
    tileStore_ = on;
    if (on)
        makeStore();
}

void TileOutput::setDirect(bool on)
{
    direct_ = on;
    if (on)
        makeStore();
}

void TileOutput::load(int column, int row)
{
    if (!direct_ || !inStore(column, row))
        return;
    // Tile (2, 1) starts at word 1 * 16 * 656 + 2 * 16 = 10528.
    const std::uint32_t* from = &store_[static_cast<std::size_t>(row * TileSize * StoreRowWords + column * TileSize)];
    for (int ty = 0; ty < TileSize; ++ty, from += StoreRowWords)
        std::copy(from, from + TileSize, &buffer_[static_cast<std::size_t>(ty * TileSize)]);
}

std::uint32_t TileOutput::storedWord(int x, int y) const
{
    if (store_.empty() || x < 0 || y < 0 || x >= StoreRowWords || y >= StoreRows * TileSize)
        return background_;
    return store_[static_cast<std::size_t>(y * StoreRowWords + x)];
}

void TileOutput::output(const ShadeTable& table, int column, int row)
{
    // Tested before destination and clip, so storing needs neither. A tile outside the store falls
    // through to normal conversion even in this mode.
    if (tileStore_ && inStore(column, row)) {
        std::uint32_t* to = &store_[static_cast<std::size_t>(row * TileSize * StoreRowWords + column * TileSize)];
        for (int ty = 0; ty < TileSize; ++ty, to += StoreRowWords)
            std::copy_n(&buffer_[static_cast<std::size_t>(ty * TileSize)], TileSize, to);
        reset();
        return;
    }
    if (destination_ == nullptr || column < 0 || row < 0 || column > lastColumn_ || row > lastRow_) {
        reset();
        return;
    }
    const int repeat = widen_ ? 2 : 1;
    const int rowStep = skipLines_ ? 2 : 1;
    const int x0 = column * TileSize * repeat;
    const int y0 = row * TileSize * rowStep;
    // Pixels left in the row, zero or negative when the tile starts beyond the right edge. Widened
    // column 1 of a 40-pixel row starts at 32 and keeps 8 pixels, from 4 words.
    const int pixels = std::min(TileSize * repeat, widthPixels_ - x0);
    for (int ty = 0; ty < TileSize; ++ty) {
        std::uint32_t* words = &buffer_[static_cast<std::size_t>(ty * TileSize)];
        const int y = y0 + ty * rowStep;
        // Nothing is visible in this row, but its words must still be reset for the next tile.
        if (pixels <= 0 || y >= rows_) {
            std::fill(words, words + TileSize, background_);
            continue;
        }
        std::uint8_t* out = destination_ + static_cast<std::ptrdiff_t>(y) * rowBytes_ +
                            static_cast<std::ptrdiff_t>(x0) * bytesPerPixel_;
        for (int tx = 0; tx < TileSize; ++tx) {
            const std::uint32_t value = table.entry(words[tx]);
            // Reset comes before the width test, so words clipped at the right are cleared too.
            words[tx] = background_;
            for (int k = 0; k < repeat; ++k) {
                const int px = tx * repeat + k;
                if (px >= pixels)
                    break;
                switch (bytesPerPixel_) {
                case 1: out[px] = static_cast<std::uint8_t>(value); break;
                case 2: {
                    const std::uint16_t v = static_cast<std::uint16_t>(value);
                    // memcpy because the destination address need not be aligned for the pixel
                    // size.
                    std::memcpy(out + px * 2, &v, 2);
                    break;
                }
                default: std::memcpy(out + px * 4, &value, 4); break;
                }
            }
        }
    }
}
