#pragma once
// The interface art of the sample world: the gump fonts at the bitmaps the font table names,
// rendered from freely licensed fonts, written into the game's three bitmap archives.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/GumpFontRenderer.h"

class GumpArt {
public:
    // The fonts, one per distinct bitmap of the font table.
    static std::vector<GumpFontSpec> fontSpecs();
    // The interface bitmap of the buttons: frames 0 and 1 a text button released and pressed, 2 and
    // 3 a square button released and pressed.
    static constexpr int InterfaceBitmap = 546;
    static std::vector<std::uint8_t> interfaceBitmap();
    // Renders every font, the interface bitmap, the panels' (PanelArt) and the heads-up display's
    // pictures (HudArt) and stores them in static/bitmapsh.flx, bitmap16.flx and bitmapC.flx of the
    // game folder (created with 8000 entries when missing). False, with error set, on failure.
    static bool write(const std::string& gameFolder, const std::string& fontFolder, std::string& error);
    // Stores bytes at entry in each bitmap archive of the game folder.
    static bool storeBitmap(const std::string& gameFolder, int entry, const std::vector<std::uint8_t>& bytes, std::string& error);
};
