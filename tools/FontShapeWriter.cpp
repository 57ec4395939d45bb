#include "tools/FontShapeWriter.h"

#include <algorithm>

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"

namespace {

void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> glyphFrame(const FontGlyph& glyph, int cellHeight, int ascent)
{
    const int width = std::max(glyph.width, 0);
    const int height = std::max(cellHeight, 0);
    const std::size_t rows = BitmapFrameHeader::Size + 4u * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> frame(rows + static_cast<std::size_t>(width) * height, BitmapFrameHeader::TransparentIndex);
    const std::uint32_t advance = static_cast<std::uint32_t>(std::clamp(glyph.advance, 0, 255));
    putU32(frame, 0, BitmapFrameHeader::RawRows | advance);
    putU32(frame, 4, static_cast<std::uint32_t>(width));
    putU32(frame, 8, static_cast<std::uint32_t>(height));
    putU32(frame, 12, 0);
    putU32(frame, 16, static_cast<std::uint32_t>(ascent));
    for (int y = 0; y < height; ++y) {
        putU32(frame, BitmapFrameHeader::Size + 4u * y, static_cast<std::uint32_t>(rows + static_cast<std::size_t>(y) * width));
        for (int x = 0; x < width; ++x) {
            const std::size_t from = static_cast<std::size_t>(y) * width + x;
            if (from < glyph.pixels.size())
                frame[rows + from] = glyph.pixels[from];
        }
    }
    return frame;
}

} // namespace

std::vector<std::uint8_t> FontShapeWriter::write(const std::vector<FontGlyph>& glyphs, int cellHeight, int ascent)
{
    const std::size_t count = std::min<std::size_t>(glyphs.size(), 224);
    std::vector<std::vector<std::uint8_t>> frames;
    int widest = 0;
    for (std::size_t k = 0; k < count; ++k) {
        frames.push_back(glyphFrame(glyphs[k], cellHeight, ascent));
        widest = std::max(widest, glyphs[k].width);
    }
    std::size_t offset = BitmapHeader::Size + BitmapHeader::FrameEntrySize * count;
    std::vector<std::uint8_t> out(offset, 0);
    putU16(out, 0, static_cast<std::uint32_t>(widest));
    putU16(out, 4, static_cast<std::uint32_t>(std::max(cellHeight, 0)));
    putU16(out, 8, static_cast<std::uint32_t>(count));
    putU32(out, 12, count ? static_cast<std::uint32_t>(count - 1) << 24 : 0);
    for (std::size_t k = 0; k < count; ++k) {
        putU32(out, BitmapHeader::Size + 8 * k, static_cast<std::uint32_t>(offset));
        putU32(out, BitmapHeader::Size + 8 * k + 4, static_cast<std::uint32_t>(frames[k].size()));
        out.insert(out.end(), frames[k].begin(), frames[k].end());
        offset += frames[k].size();
    }
    return out;
}
