#include "npc/NPCRecord.h"

#include <algorithm>

namespace {

std::array<NPCRecord, NPCRecord::tableSize> makeTable()
{
    std::array<NPCRecord, NPCRecord::tableSize> table{};
    for (int n = 0; n < NPCRecord::tableSize; ++n)
        table[static_cast<std::size_t>(n)].index = n;
    return table;
}

std::array<NPCRecord, NPCRecord::tableSize> npcTable = makeTable();

} // namespace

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
    return &npcTable[static_cast<std::size_t>(npc)];
}

void resetNpcTable()
{
    npcTable = makeTable();
}
