#pragma once
// The combat system: one combatant per NPC and the per-frame combat step. For now it holds no
// combatants: every look-up answers null and the step only ages the item groups it owns.

#include <cstdint>

class Combatant;

class CombatSystem {
public:
    static constexpr int combatantCount = 512;

    CombatSystem();
    ~CombatSystem();
    CombatSystem(const CombatSystem&) = delete;
    CombatSystem& operator=(const CombatSystem&) = delete;

    // Empties the combatant table (at game start and shut-down).
    void reset();
    // The per-frame step; worldStepMs is the frame's world step (0 while time is stopped).
    void update(std::uint32_t worldStepMs = 0);
    // The combatant of an NPC (0 is the avatar); null for an NPC without one.
    Combatant* getCombatant(int npc) const;
};

// Published by the constructor; null while none exists.
extern CombatSystem* combatSystem;
