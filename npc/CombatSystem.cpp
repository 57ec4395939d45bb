#include "npc/CombatSystem.h"

#include "npc/Combatant.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "motion/cameras/PoisonCamCon.h"
#include "world/Item.h"

#include "world/ItemGroupRegistry.h"

#include <algorithm>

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

namespace {

// World milliseconds between two hit points taken by poison.
constexpr std::int32_t PoisonPeriod = 8000;
// The damage type of poison.
constexpr std::uint32_t PoisonDamage = 256;

} // namespace

void CombatSystem::update(std::uint32_t worldStepMs)
{
    if (itemGroupRegistry)
        itemGroupRegistry->update(worldStepMs);
    for (auto it = combatants_.rbegin(); it != combatants_.rend(); ++it)
        if (*it)
            tickPoison(**it, worldStepMs);
}

void CombatSystem::poison(Combatant& combatant, int amount)
{
    if (amount <= 0 || combatant.npcIndex < 0 || combatant.npcIndex >= NPCRecord::tableSize)
        return;
    NPCRecord& npc = npcTable[combatant.npcIndex];
    const int room = npc.hitPoints - combatant.poisonAmount;
    if (room <= 0)
        return;
    npc.flags |= NPCRecord::flagPoisoned;
    if (combatant.npcIndex == 0 && combatant.poisonAmount == 0)
        new PoisonCamCon;
    combatant.poisonAmount += std::min(room, amount);
    if (combatant.poisonTimer == 0)
        combatant.poisonTimer = PoisonPeriod;
}

void CombatSystem::tickPoison(Combatant& combatant, std::uint32_t frameStep)
{
    if (combatant.npcIndex < 0 || combatant.npcIndex >= NPCRecord::tableSize)
        return;
    NPCRecord& npc = npcTable[combatant.npcIndex];
    if (npc.hitPoints < combatant.poisonAmount)
        combatant.poisonAmount = npc.hitPoints;
    if (combatant.poisonAmount == 0 || (cameraOverride && cameraOverride()))
        return;
    // In 64 bits: a long frame cannot wrap the timer around.
    const std::int64_t timer = std::int64_t{combatant.poisonTimer} - frameStep;
    combatant.poisonTimer = static_cast<std::int32_t>(std::max<std::int64_t>(timer, -PoisonPeriod));
    if (combatant.poisonTimer < 1) {
        npc.receiveDamage(1, Vector3(), 0, PoisonDamage, -1);
        --combatant.poisonAmount;
        combatant.poisonTimer += PoisonPeriod;
    }
    if (combatant.poisonAmount <= 0)
        curePoison(combatant);
}

void CombatSystem::curePoison(Combatant& combatant)
{
    if (combatant.npcIndex >= 0 && combatant.npcIndex < NPCRecord::tableSize)
        npcTable[combatant.npcIndex].flags &= ~NPCRecord::flagPoisoned;
    combatant.poisonAmount = 0;
    combatant.poisonTimer = 0;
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

Combatant* CombatSystem::createCombatant(int npc)
{
    if (!npcData || !npcData->liveItem(npc))
        return nullptr;
    return addCombatant(npc);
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
