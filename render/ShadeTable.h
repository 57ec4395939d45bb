#pragma once
// Maps (shade level, palette index) to a destination colour for the software rasterizer: 64
// levels x 256 entries of 1 byte (nearest palette index), 2 bytes (5-6-5 or 5-5-5) or 4 bytes
// (0x00RRGGBB). Entry (level, index) sits at level * 256 + index, the low 14 bits of a tile word.

#include <array>
#include <cstdint>
#include <span>

class ShadeTable {
public:
    static constexpr int LevelCount = 64;
    static constexpr int EntryCount = 256;
    static constexpr int Size = LevelCount * EntryCount;

    // One palette entry as stored: red, green, blue, a fourth byte.
    using Entry = std::array<std::uint8_t, 4>;
    using PaletteEntries = std::array<Entry, EntryCount>;

    // One ramp of 8 palette entries: start colour, end colour (channels 0..1) and highlight factor.
    struct RampGroup {
        float start[3];
        float end[3];
        float highlight;
    };
    static constexpr int RampGroupCount = 32;

    // The table starts zeroed with entry size 1.
    ShadeTable();

    // Fills the working palette (red and blue exchanged when swap is set) and every entry.
    // Entry sizes other than 1, 2 and 4 are refused (false, table unchanged).
    bool buildShadeTable(const PaletteEntries& palette, bool swap, bool use565, int entrySize);
    // Builds the working palette from the ramps, 8 entries each, then every entry with each ramp's
    // highlight factor.
    bool buildRampPalette(std::span<const RampGroup, RampGroupCount> groups, bool use565, int entrySize);
    static void swapRedBlue(PaletteEntries& palette);

    int entrySize() const { return entrySize_; }
    // The entry for the low 14 bits of a tile word.
    std::uint32_t entry(std::uint32_t word) const { return entries_[word & (Size - 1)]; }
    const PaletteEntries& workingPalette() const { return palette_; }

    // The brightness and highlight of a level; the channel value an entry is built from.
    static std::uint8_t shadeChannel(int channel, int level, float highlightFactor);

private:
    void buildEntries(int index, float highlightFactor, bool use565);

    PaletteEntries palette_{};
    std::array<std::uint32_t, Size> entries_{};
    int entrySize_ = 1;
};
