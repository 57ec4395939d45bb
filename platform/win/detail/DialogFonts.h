#pragma once
// The faces the dialog layer draws text in: Dear ImGui's default face (the 7 x 13 control font), a
// fixed 8 x 8 face rendered at build time from a freely licensed monospaced font, and proportional,
// serif and monospaced faces (regular and bold) read from the system's font files at a few pixel
// sizes. A font made by createFont is drawn in the nearest of them, scaled to its height.

#include "platform/win/WinTypes.h"

struct ImFont;
struct ImFontAtlas;

namespace win::detail {

// The atlas holding every face, built on first use; ImGui contexts share it.
ImFontAtlas& dialogFontAtlas();

struct DialogFace {
    ImFont* font = nullptr;   // null: the context's default face
    float size = 13.0f;       // pixel height to draw at
};
// The face for a font handle; the default face for none or an unknown handle.
DialogFace dialogFace(HFONT font);
// The 8 rows of a character of the fixed face (bit 7 the left column); blank outside 32..126.
const unsigned char* fixedGlyph(int character);

} // namespace win::detail
