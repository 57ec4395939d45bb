#include "npc/NPCRecord.h"

#include "npc/NPCDataManager.h"

#include <algorithm>
#include <functional>

NPCRecord npcTable[NPCRecord::tableSize];

Item* NPCRecord::getItem() const
{
    const int index = getIndex();
    return npcData && index >= 0 ? npcData->liveItem(index) : nullptr;
}

int NPCRecord::getIndex() const
{
    const std::less<const NPCRecord*> before;
    if (before(this, npcTable) || !before(this, npcTable + tableSize))
        return -1;
    return static_cast<int>(this - npcTable);
}

void NPCRecord::receiveDamage(int amount, const Vector3& source, int kind, std::uint32_t damageBits, int attacker)
{
    if (flags & flagInvulnerable)
        return;
    lastBlow = Blow{amount, source, kind, damageBits, attacker};
    ++blows;
    hitPoints = std::max(0, hitPoints - std::max(0, amount));
    if (hitPoints == 0)
        flags |= flagDead;
}

void NPCRecord::heal(int n)
{
    if ((flags & flagDead) || n < 1)
        return;
    hitPoints = std::min(maxHitPoints, hitPoints + n);
}

void NPCRecord::setStrength(int level)
{
    strength = std::clamp(level, 0, 3);
}

void NPCRecord::setDexterity(int level)
{
    dexterity = std::clamp(level, 0, 3);
}

void NPCRecord::setIntelligence(int level)
{
    intelligence = std::clamp(level, 0, 3);
}

NPCRecord* getNpcRecord(int npc)
{
    if (npc < 0 || npc >= NPCRecord::tableSize)
        return nullptr;
    return &npcTable[npc];
}

void resetNpcTable()
{
    std::fill(std::begin(npcTable), std::end(npcTable), NPCRecord{});
}
