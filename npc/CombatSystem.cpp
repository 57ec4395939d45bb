#include "npc/CombatSystem.h"

CombatSystem* combatSystem = nullptr;

CombatSystem::CombatSystem()
{
    combatSystem = this;
}

CombatSystem::~CombatSystem()
{
    if (combatSystem == this)
        combatSystem = nullptr;
}

void CombatSystem::reset()
{
}

void CombatSystem::update()
{
}

Combatant* CombatSystem::getCombatant(int /*npc*/) const
{
    return nullptr;
}
