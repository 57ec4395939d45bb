#pragma once
// Creature type 57: a shield fighter whose meetings with the avatar run its body's trigger scripts
// instead of a fight: script 1 when it takes the avatar as its target, script 0 on every fight
// step in which it would strike the avatar. Other targets it fights as any shield fighter.

#include "creatures/humanoid/ShieldFighterCombatant.h"

class Item;

class TriggerOnAvatarCombatant : public ShieldFighterCombatant {
public:
    // Runs trigger script n of the item (the trigger system's); null: nothing runs.
    static inline void (*runTrigger)(Item* item, int script) = nullptr;

    using ShieldFighterCombatant::ShieldFighterCombatant;

    void noticeTarget() override;
    void fightStep() override;
};
