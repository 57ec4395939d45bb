#pragma once
// A 256-entry palette of 8-bit entries, attached to palette-indexed surfaces.

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Object.h"

#include <array>

namespace gfx {

class Palette : public Object {
public:
    explicit Palette(const PaletteEntry* entries);

    Result getEntries(std::uint32_t flags, std::uint32_t start, std::uint32_t count, PaletteEntry* out) const;
    Result setEntries(std::uint32_t flags, std::uint32_t start, std::uint32_t count, const PaletteEntry* entries);

    const PaletteEntry* entries() const { return entries_.data(); }
    // Grows with every change, so textures know when to convert their texels again.
    std::uint32_t version() const { return version_; }

private:
    std::array<PaletteEntry, 256> entries_{};
    std::uint32_t version_ = 1;
};

} // namespace gfx
