#pragma once
// The pictures of the sample world's heads-up display: the bars with their fills, the compass and
// its rose, the backpack, spellbook and journal icons with their animations, the gold digits, the
// weapon property icons, the three speed-warning icons, the backpack, toolbelt and bag windows
// with their cells, the 32 x 32 pictures of the items the sample world's types name and the spell
// and ritual pictures.
// A flashing bitmap's frames brighten and end on the element's resting frame, an alternate
// animation's too.

#include <cstdint>
#include <map>
#include <vector>

class HudArt {
public:
    // Palette entries reserved for the fills (see PaletteBuilder).
    static constexpr std::uint8_t Red = 169, Blue = 170, Green = 171, Sky = 172, Steel = 173, Orange = 174, Violet = 175;
    static constexpr int FillWidth = 200;
    static constexpr int FillHeight = 8;
    static constexpr int RoseFrames = 16;
    static constexpr int DigitWidth = 7;
    static constexpr int DigitHeight = 10;

    // Every bitmap by its number.
    static std::map<int, std::vector<std::uint8_t>> bitmaps();
};
