#include "npc/CombatSystem.h"

#include "world/ItemGroupRegistry.h"

CombatSystem* combatSystem = nullptr;

CombatSystem::CombatSystem()
{
    combatSystem = this;
    new ItemGroupRegistry;
}

CombatSystem::~CombatSystem()
{
    delete itemGroupRegistry;
    if (combatSystem == this)
        combatSystem = nullptr;
}

void CombatSystem::reset()
{
}

void CombatSystem::update(std::uint32_t worldStepMs)
{
    if (itemGroupRegistry)
        itemGroupRegistry->update(worldStepMs);
}

Combatant* CombatSystem::getCombatant(int /*npc*/) const
{
    return nullptr;
}
