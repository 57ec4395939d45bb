/*
 * Precomputes the colour of every palette entry at every shade level, so that drawing needs one
 * lookup a pixel. Both build methods first complete the working palette and then derive the table
 * from it, one palette index at a time. That order matters for 1-byte entries, which are found by
 * searching the same working palette. The entry size is checked before any member changes, so a
 * refused call keeps the earlier table.
 */
#include "render/ShadeTable.h"

#include <algorithm>
#include <cmath>

ShadeTable::ShadeTable() = default;

// Brightness rises from 0.2 at level 0 to 1.82 at level 63; from level 48 on a squared highlight
// is added. Channel 128 at level 30 gives 124. With factor 0.8, level 63 adds 1.6, which takes
// even a black channel to 255.
std::uint8_t ShadeTable::shadeChannel(int channel, int level, float highlightFactor)
{
    const float f = static_cast<float>(level) / 63.0f;
    const float brightness = 1.62f * f + 0.2f;
    const float highlight = f >= 0.75f ? (f - 0.75f) * (f - 0.75f) * highlightFactor * 32.0f : 0.0f;
    const double value = std::nearbyint((channel / 256.0f * brightness + highlight) * 256.0f);
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

void ShadeTable::swapRedBlue(PaletteEntries& palette)
{
    for (Entry& e : palette)
        std::swap(e[0], e[2]);
}

void ShadeTable::buildEntries(int index, float highlightFactor, bool use565)
{
    const Entry& source = palette_[static_cast<std::size_t>(index)];
    for (int level = 0; level < LevelCount; ++level) {
        const std::uint32_t r = shadeChannel(source[0], level, highlightFactor);
        const std::uint32_t g = shadeChannel(source[1], level, highlightFactor);
        const std::uint32_t b = shadeChannel(source[2], level, highlightFactor);
        std::uint32_t value = 0;
        if (entrySize_ == 4) {
            value = (r << 16) | (g << 8) | b;
        } else if (entrySize_ == 2) {
            // Red 255, green 128, blue 0 pack to 0xFC00 in 5-6-5.
            value = use565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                           : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        } else {
            std::uint32_t best = 0;
            // A negative distance means nothing has been compared yet. The strict comparison below
            // keeps the lowest index among equally near colours.
            long bestDistance = -1;
            for (int i = 0; i < EntryCount; ++i) {
                const Entry& p = palette_[static_cast<std::size_t>(i)];
                const long dr = static_cast<long>(p[0]) - static_cast<long>(r);
                const long dg = static_cast<long>(p[1]) - static_cast<long>(g);
                const long db = static_cast<long>(p[2]) - static_cast<long>(b);
                const long distance = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<std::uint32_t>(i);
                }
            }
            value = best;
        }
        entries_[static_cast<std::size_t>(level * EntryCount + index)] = value;
    }
}

bool ShadeTable::buildShadeTable(const PaletteEntries& palette, bool swap, bool use565, int entrySize)
{
    if (entrySize != 1 && entrySize != 2 && entrySize != 4)
        return false;
    entrySize_ = entrySize;
    palette_ = palette;
    // The exchange works on the member copy, so the caller's palette stays as it was.
    if (swap)
        swapRedBlue(palette_);
    for (int i = 0; i < EntryCount; ++i)
        buildEntries(i, 0.8f, use565);
    return true;
}

bool ShadeTable::buildRampPalette(std::span<const RampGroup, RampGroupCount> groups, bool use565, int entrySize)
{
    if (entrySize != 1 && entrySize != 2 && entrySize != 4)
        return false;
    entrySize_ = entrySize;
    for (int g = 0; g < RampGroupCount; ++g) {
        for (int k = 0; k < 8; ++k) {
            Entry& e = palette_[static_cast<std::size_t>(g * 8 + k)];
            for (int c = 0; c < 3; ++c) {
                // Step 7 reaches the end colour. A ramp from 0 to 1 gives 3 / 7 * 256 = 109 at
                // step 3, and 1.0 is cut from 256 to 255.
                const float value = groups[g].start[c] + (groups[g].end[c] - groups[g].start[c]) * k / 7.0f;
                e[c] = static_cast<std::uint8_t>(std::clamp(value * 256.0f, 0.0f, 255.0f));
            }
            e[3] = 0;
        }
    }
    // Every entry is in place before the nearest-index search of 1-byte tables reads them.
    for (int g = 0; g < RampGroupCount; ++g)
        for (int k = 0; k < 8; ++k)
            buildEntries(g * 8 + k, groups[g].highlight, use565);
    return true;
}
