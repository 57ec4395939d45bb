#pragma once
// A lasting spell's state while it is carried over a map change: taken by Spell::saveState, given
// back by Spell::restoreState to a blank spell of the same class. It holds a reference on each of
// its three handles.

#include "world/ItemHandle.h"

#include <cstdint>
#include <memory>

struct SpellSnapshot {
    std::int32_t endCallbackIndex = 0;
    ItemHandle caster;
    std::uint32_t castFlags = 0;
    std::int32_t spellParam = 0;
    ItemHandle createdItem;
    std::int32_t castAnimation = -1;
    std::int32_t stage = 0;
    std::int32_t spellId = 0;
    std::int32_t result = 0;
    std::uint32_t upkeepMs = 0;
    ItemHandle target;
};

// What a class carries over beside the snapshot (the light's place and motion).
struct SpellCarryRecord {
    virtual ~SpellCarryRecord() = default;
};

// One carried spell in the manager's list; the snapshot is null until the spell fills it, the
// class's record null unless the class keeps one.
struct SpellSnapshotNode {
    std::unique_ptr<SpellSnapshot> snapshot;
    std::unique_ptr<SpellCarryRecord> record;
};
