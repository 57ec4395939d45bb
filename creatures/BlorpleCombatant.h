#pragma once
// The blorple (creature type 50): a small hopping creature with the plain combatant's behaviour;
// what sets it apart is its controller.

#include "npc/Combatant.h"

class BlorpleCombatant : public Combatant {
public:
    explicit BlorpleCombatant(int npc) : Combatant(npc) { Combatant::resetCombatState(); }
};
