/*
 * Copies checked ranges of palette entries in and out, and raises a version number on each
 * accepted write, by which surfaces notice stale texels.
 */
#include "platform/gfx/Palette.h"

#include "platform/gfx/FailureInjection.h"

namespace gfx {

Palette::Palette(const PaletteEntry* entries)
{
    // A null source leaves the entries zeroed.
    if (entries)
        for (std::size_t i = 0; i < entries_.size(); ++i)
            entries_[i] = entries[i];
}

Result Palette::getEntries(std::uint32_t, std::uint32_t start, std::uint32_t count, PaletteEntry* out) const
{
    // Testing start first keeps 256 - start from wrapping; start = 250 allows up to 6 entries.
    if (!out || start > 256 || count > 256 - start)
        return kInvalidParams;
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = entries_[start + i];
    return kOk;
}

Result Palette::setEntries(std::uint32_t, std::uint32_t start, std::uint32_t count, const PaletteEntry* entries)
{
    if (!entries || start > 256 || count > 256 - start)
        return kInvalidParams;
    if (failureInjection().failPaletteEntries)
        return kGeneric;
    for (std::uint32_t i = 0; i < count; ++i)
        entries_[start + i] = entries[i];
    ++version_;
    return kOk;
}

} // namespace gfx
