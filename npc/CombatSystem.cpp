#include "npc/CombatSystem.h"

#include "npc/Combatant.h"
#include "npc/NPCDataManager.h"
#include "world/Item.h"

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
    for (auto& combatant : combatants_)
        combatant.reset();
    targetIndex = -1;
    targetLocked = 0;
}

void CombatSystem::update(std::uint32_t worldStepMs)
{
    if (itemGroupRegistry)
        itemGroupRegistry->update(worldStepMs);
}

Combatant* CombatSystem::getCombatant(int npc) const
{
    return npc >= 0 && npc < combatantCount ? combatants_[static_cast<std::size_t>(npc)].get() : nullptr;
}

Combatant* CombatSystem::addCombatant(int npc)
{
    if (npc < 0 || npc >= combatantCount)
        return nullptr;
    auto& slot = combatants_[static_cast<std::size_t>(npc)];
    if (!slot)
        slot = std::make_unique<Combatant>(npc);
    return slot.get();
}

void CombatSystem::removeCombatant(int npc)
{
    if (npc >= 0 && npc < combatantCount)
        combatants_[static_cast<std::size_t>(npc)].reset();
}

Item* CombatSystem::getTargetItem() const
{
    if (targetIndex < 0 || !npcData)
        return nullptr;
    Item* item = npcData->liveItem(targetIndex);
    return item && (item->flags() & Item::flagShown) ? item : nullptr;
}
