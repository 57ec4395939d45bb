#pragma once
// Renders a gump font from a scalable font file through FreeType: characters 32 to 255 of the
// game's single-byte code page, thresholded to one palette index.

#include <cstdint>
#include <string>
#include <vector>

struct GumpFontSpec {
    int bitmap = 0;             // the bitmap number the font is stored at
    std::string file;           // font file name inside the font folder
    int pixelSize = 12;
    int extraCellHeight = 0;    // transparent rows below the glyphs (the table's negative line spacing)
    std::uint8_t colour = 0;    // palette index of the glyph pixels
};

class GumpFontRenderer {
public:
    // The stored bitmap of the font; empty, with error set, when the font file cannot be read.
    static std::vector<std::uint8_t> render(const GumpFontSpec& spec, const std::string& fontFolder, std::string& error);
    // The Unicode character that byte b (32 to 255) of the game's texts shows; 0xBD is a bullet,
    // 0xBC and 0xBE dashes (the journal's ornament line).
    static std::uint32_t codePoint(int b);
};
