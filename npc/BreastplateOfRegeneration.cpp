/*
 * Adds up frame time and heals the NPC by 1 once the sum passes the limit. The destructor clears
 * the global only if it still points to this object, so a newer one stays registered.
 */
#include "npc/BreastplateOfRegeneration.h"

#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"

BreastplateOfRegeneration* breastplateOfRegeneration = nullptr;

BreastplateOfRegeneration::BreastplateOfRegeneration(int healed) : npc(healed)
{
    setName("BreastplateOfRegeneration");
    procType = 0;
    breastplateOfRegeneration = this;
}

BreastplateOfRegeneration::~BreastplateOfRegeneration()
{
    if (breastplateOfRegeneration == this)
        breastplateOfRegeneration = nullptr;
}

void BreastplateOfRegeneration::run()
{
    const std::uint32_t ms = frameMs ? frameMs() : combatSystem ? combatSystem->frameStep() : 0;
    accumulatedMs += static_cast<float>(ms);
    if (accumulatedMs * 0.001f <= healEverySeconds)
        return;
    if (NPCRecord* record = getNpcRecord(npc))
        record->heal(1);
    // The excess is dropped, not carried over: healing at 10,016 ms loses 16.
    accumulatedMs = 0.0f;
}
