#pragma once
// Writes a gump font as a stored bitmap: frame k is the glyph of character 32 + k, an 8-bit raw
// frame of the font's cell height whose flag byte holds the advance width and whose vertical
// origin is the ascent; transparent pixels are index 254.

#include <cstdint>
#include <vector>

struct FontGlyph {
    std::int32_t advance = 0;
    std::int32_t width = 0;                // pixel columns; rows are the cell height
    std::vector<std::uint8_t> pixels;      // width x cell height indices, 254 transparent
};

class FontShapeWriter {
public:
    // glyphs[k] is character 32 + k; at most 224 glyphs. Advances above 255 are cut to 255.
    static std::vector<std::uint8_t> write(const std::vector<FontGlyph>& glyphs, int cellHeight, int ascent);
};
