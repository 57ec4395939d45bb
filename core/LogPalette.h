#pragma once
// The logical palette record that palettes hold and the window framework borrows: a 4-byte
// header directly followed by palNumEntries four-byte entries, in one allocation.

#include <cstdint>
#include <new>

namespace win {

struct PALETTEENTRY {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
    static constexpr std::uint16_t Version = 0x300;

    std::uint16_t palVersion = Version;
    std::uint16_t palNumEntries = 0;

    // The palNumEntries entries after the header; valid only for a record made with its entries
    // (Palette does so).
    PALETTEENTRY* entries() { return std::launder(reinterpret_cast<PALETTEENTRY*>(this + 1)); }
    const PALETTEENTRY* entries() const
    {
        return std::launder(reinterpret_cast<const PALETTEENTRY*>(this + 1));
    }
};
static_assert(sizeof(LOGPALETTE) == 4);

} // namespace win
