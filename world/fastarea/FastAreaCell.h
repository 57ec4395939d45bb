#pragma once
// One 1024 x 1024 cell of the fast area's grid: its state flags, which terrain-cell slots hold it,
// and the entry table of the items registered in it.

#include <cstdint>
#include <memory>

#include "world/fastarea/FastAreaEntry.h"
#include "world/fastarea/FastAreaSpanNode.h"

class TerrainCell;

struct FastAreaCell {
    static constexpr std::uint32_t flagShown = 0x1;
    static constexpr std::uint32_t flagLoaded = 0x2;
    static constexpr std::uint32_t flagPhysics = 0x4;
    static constexpr std::uint32_t flagLoadPending = 0x8;
    static constexpr std::uint32_t flagShowWhenLoaded = 0x10;
    // Slots 1..2045 are handed out; 0 never is.
    static constexpr int tableSize = 2046;

    // The terrain object per slot, owned by the fast area's slot lists; null for none.
    TerrainCell* terrain[3] = {nullptr, nullptr, nullptr};
    // Span nodes filed here, newest first; owned by the fast area.
    FastAreaSpanNode* spans = nullptr;
    // tableSize entries, or null.
    std::unique_ptr<FastAreaEntry[]> entries;
    std::int32_t freeEntry = -1;
    std::int32_t usedEntries = 0;
    std::uint32_t flags = 0;
};
