#pragma once
// The sample world's gump fonts, rendered from DejaVu once per bench program.

#include <string>
#include <vector>

#include "Gumps/FontTable.h"
#include "tools/GumpArt.h"

inline void loadSampleFonts()
{
    if (FontTable::created())
        return;
    std::vector<std::vector<std::uint8_t>> shapes(1024);
    std::string error;
    for (const GumpFontSpec& spec : GumpArt::fontSpecs())
        shapes[static_cast<std::size_t>(spec.bitmap)] = GumpFontRenderer::render(spec, "/usr/share/fonts/truetype/dejavu", error);
    FontTable::create([&shapes](int bitmap) { return shapes[static_cast<std::size_t>(bitmap)]; });
}
