/*
 * Rasterises 224 characters of one font with FreeType into cells of equal height and hands them to
 * FontShapeWriter for storage. render sizes the cell from the scaled face metrics, maps each byte
 * through codePoint and sets each glyph's bitmap on a common baseline. A glyph's position in the
 * list is its character, so the list needs one entry per byte.
 */
#include "tools/GumpFontRenderer.h"

#include <algorithm>

#include "tools/FontShapeWriter.h"
#include "tools/FreeTypeFace.h"

namespace {

// Bytes 0x80 to 0x9F of the Western Windows code page.
constexpr std::uint16_t windowsHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The game's fonts draw a bullet at byte 0xBD: the mark before each conversation choice. With the
// bytes either side of it, dashes, it makes the ornament line between journal entries.
constexpr int choiceBullet = 0xBD;
constexpr int ornamentLeft = 0xBC;
constexpr int ornamentRight = 0xBE;

constexpr std::uint8_t transparent = 254;
constexpr int coverageThreshold = 96;

} // namespace

std::uint32_t GumpFontRenderer::codePoint(int b)
{
    if (b >= 0x80 && b <= 0x9F)
        return windowsHigh[b - 0x80];
    if (b == choiceBullet)
        return 0x2022;
    if (b == ornamentLeft || b == ornamentRight)
        return 0x2014;
    // The remaining bytes equal their Unicode numbers, as Latin-1 does: 0xE9 stays U+00E9.
    return static_cast<std::uint32_t>(b);
}

std::vector<std::uint8_t> GumpFontRenderer::render(const GumpFontSpec& spec, const std::string& fontFolder, std::string& error)
{
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        error = "cannot start FreeType";
        return {};
    }
    const std::string path = fontFolder + "/" + spec.file;
    if (FT_New_Face(ft.library, path.c_str(), 0, &ft.face) != 0 || FT_Set_Pixel_Sizes(ft.face, 0, spec.pixelSize) != 0) {
        error = "cannot read font " + path;
        return {};
    }
    // The metrics are in 1/64 pixel and adding 63 rounds up: 705 gives 12. The descender is
    // negative below the baseline, hence the sign change.
    const int ascent = static_cast<int>((ft.face->size->metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-ft.face->size->metrics.descender + 63) >> 6);
    const int cell = ascent + descent + std::max(spec.extraCellHeight, 0);
    // Index 254 would make the glyphs invisible, so a font asking for it gets 253.
    const std::uint8_t colour = spec.colour == transparent ? 253 : spec.colour;

    std::vector<FontGlyph> glyphs;
    for (int b = 32; b < 256; ++b) {
        FontGlyph glyph;
        if (FT_Load_Char(ft.face, codePoint(b), FT_LOAD_RENDER) != 0) {
            // An empty glyph holds the place of a character that failed to load, so later ones
            // keep their index.
            glyphs.push_back(glyph);
            continue;
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const int left = std::max(slot->bitmap_left, 0);
        // Ink may reach past the advance, and the row must hold it: advance 7, left 1 and bitmap
        // width 8 give 9 columns.
        glyph.width = std::max<int>(glyph.advance, left + static_cast<int>(bitmap.width));
        glyph.pixels.assign(static_cast<std::size_t>(glyph.width) * cell, transparent);
        // bitmap_top counts upwards from the baseline while rows count down: ascent 12 and
        // bitmap_top 9 start the glyph at row 3.
        const int top = ascent - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= cell)
                continue;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int value = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
                if (value >= coverageThreshold)
                    glyph.pixels[static_cast<std::size_t>(y) * glyph.width + left + column] = colour;
            }
        }
        glyphs.push_back(std::move(glyph));
    }
    return FontShapeWriter::write(glyphs, cell, ascent);
}
