#pragma once
// Gump fonts for tests: every glyph of character c is a solid block of palette index c, one
// column narrower than its advance. Font bitmaps get their own metrics:
// 611 (fonts 0-3, 5-9): cell 18, ascent 12, advance 6 (space 4, 'W' 9);
// 544 (font 4): cell 26, ascent 18, advance 8 (space 5); other bitmaps as 611.

#include <vector>

#include "Gumps/FontTable.h"
#include "tools/FontShapeWriter.h"

namespace testfonts {

struct Metrics {
    int cell, ascent, advance, space;
};

inline Metrics metricsOf(int bitmap)
{
    return bitmap == 544 ? Metrics{26, 18, 8, 5} : Metrics{18, 12, 6, 4};
}

inline int advanceOf(int bitmap, int c)
{
    const Metrics m = metricsOf(bitmap);
    if (c == ' ')
        return m.space;
    if (c == 'W')
        return m.advance + 3;
    return m.advance;
}

inline std::vector<std::uint8_t> shape(int bitmap)
{
    const Metrics m = metricsOf(bitmap);
    std::vector<FontGlyph> glyphs;
    for (int c = 32; c < 256; ++c) {
        FontGlyph g;
        g.advance = advanceOf(bitmap, c);
        g.width = c == ' ' ? 0 : g.advance - 1;
        g.pixels.assign(static_cast<std::size_t>(g.width * m.cell), static_cast<std::uint8_t>(c == 254 ? 253 : c));
        glyphs.push_back(g);
    }
    return FontShapeWriter::write(glyphs, m.cell, m.ascent);
}

// Installs the test fonts for the lifetime of the guard.
struct Installed {
    Installed()
    {
        FontTable::destroy();
        FontTable::create(shape);
    }
    ~Installed() { FontTable::destroy(); }
};

} // namespace testfonts
