/*
 * Holds the program's shared fonts, filled once by create and emptied by destroy, which also lets
 * create run again.
 */
#include "Gumps/FontTable.h"

#include <array>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"

namespace {

constexpr std::array<int, FontTable::FontCount> fontBitmaps = {611, 611, 611, 611, 544, 611, 611, 611, 611, 611,
                                                               604, 605, 606, 514, 515, 609, 610, 607, 608};
// Same order as fontBitmaps. lineHeight adds this to the cell height, so a cell of 20 gives lines
// of 14 in font 0; fonts 7 and 8 share a bitmap and differ only here.
constexpr std::array<int, FontTable::FontCount> fontLineSpacing = {-6, -6, -6, -6, -6, -6, -6, -6, 0,  0,
                                                                   -1, -1, -1, 0,  0,  -1, -1, -1, -1};

std::array<Font, FontTable::FontCount> fonts;
bool fontsCreated = false;

} // namespace

void FontTable::create(const ShapeSource& source)
{
    if (fontsCreated)
        return;
    for (int i = 0; i < FontCount; ++i) {
        // With no source the fonts stay without glyphs, yet still count as created.
        fonts[i].load(source ? source(fontBitmaps[i]) : std::vector<std::uint8_t>{});
        fonts[i].spacing = 0;
        fonts[i].lineSpacing = fontLineSpacing[i];
    }
    fontsCreated = true;
}

void FontTable::destroy()
{
    for (Font& font : fonts)
        font.clear();
    fontsCreated = false;
}

bool FontTable::created()
{
    return fontsCreated;
}

const Font& FontTable::font(int index)
{
    // The reference points into the static array and stays valid, but destroy empties the font
    // behind it.
    return fonts[(index >= 0 && index < FontCount) ? index : 0];
}

int FontTable::bitmapOf(int index)
{
    return fontBitmaps[(index >= 0 && index < FontCount) ? index : 0];
}

void loadGumpFonts()
{
    FontTable::create(gumps::readBitmap);
}

void freeGumpFonts()
{
    FontTable::destroy();
}
