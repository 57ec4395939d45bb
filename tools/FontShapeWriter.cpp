/*
 * Turns rendered glyphs into raw frames of one shared cell height, has BitmapWriter lay them out,
 * then patches the height field of the finished header.
 */
#include "tools/FontShapeWriter.h"

#include <algorithm>

#include "tools/BitmapWriter.h"

std::vector<std::uint8_t> FontShapeWriter::write(const std::vector<FontGlyph>& glyphs, int cellHeight, int ascent)
{
    std::vector<RawFrame> frames;
    const std::size_t count = std::min<std::size_t>(glyphs.size(), 224);
    for (std::size_t k = 0; k < count; ++k) {
        const FontGlyph& glyph = glyphs[k];
        RawFrame frame;
        frame.flagByte = static_cast<std::uint8_t>(std::clamp(glyph.advance, 0, 255));
        frame.width = std::max(glyph.width, 0);
        frame.height = std::max(cellHeight, 0);
        frame.originY = ascent;
        frame.pixels = glyph.pixels;
        frames.push_back(std::move(frame));
    }
    // The shape's height is the cell height, also when no glyph has pixels.
    std::vector<std::uint8_t> out = BitmapWriter::write(frames);
    // Bytes 4 and 5 take the height low byte first, so a cell height of 300 is stored as 44 and 1.
    out[4] = static_cast<std::uint8_t>(std::max(cellHeight, 0));
    out[5] = static_cast<std::uint8_t>(std::max(cellHeight, 0) >> 8);
    return out;
}
