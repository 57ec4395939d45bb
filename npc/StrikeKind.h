#pragma once
// The 28 natural strike kinds of the creatures: the body node a blow comes from, whether it can be
// blocked, and its six-word record (damage range, offset along the node's z axis in world units,
// radius factor, damage-type mask, special).

#include "core/RegistryName.h"
#include "npc/CombatSystem.h"

#include <cstdint>

struct StrikeKind {
    static constexpr int count = 28;

    RegistryName nodeName;
    std::uint8_t blockable;
    CombatSystem::StrikeRow row;
};

// Looks each kind's node name up in the name registry; a name it does not know keeps node 0.
void resolveStrikeNodeNames();
// The kind's record; null outside 0..27.
const CombatSystem::StrikeRow* getStrikeKind(int kind);
// The registry number of the kind's node name; 0 when unresolved or outside 0..27.
int getStrikeNodeId(int kind);
// The kind's blockable byte; 0 outside 0..27.
int isStrikeBlockable(int kind);
