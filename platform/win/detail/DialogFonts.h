#pragma once
// The faces the dialog layer draws text in: Dear ImGui's default face, and a fixed 8 x 8 face
// rendered at build time from a freely licensed monospaced font. A font made by createFont is
// drawn in the nearest of them.

#include "platform/win/WinTypes.h"

struct ImFont;

namespace win::detail {

// Adds both faces to the current ImGui context's atlas and builds it (before the atlas texture is
// made).
void addDialogFonts();
// The face for a font handle; null (the default face) for none or a font no face fits better.
ImFont* dialogFont(HFONT font);
// The 8 rows of a character of the fixed face (bit 7 the left column); blank outside 32..126.
const unsigned char* fixedGlyph(int character);

} // namespace win::detail
