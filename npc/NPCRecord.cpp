#include "npc/NPCRecord.h"

#include "npc/NPCDataManager.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/UsecodeEventSink.h"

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
    level &= 0xFF;
    setMaxHitPoints(level == 0 ? 30 : 30 * level);
    strength = std::min(level, 3);
}

void NPCRecord::setDexterity(int level)
{
    dexterity = std::clamp(level, 0, 3);
}

void NPCRecord::setIntelligence(int level)
{
    level &= 0xFF;
    mana = maxMana = level == 0 ? 10 : 10 * level;
    intelligence = std::min(level, 3);
}

namespace {

constexpr std::size_t SpellCircleAt = 37;
constexpr std::size_t KnownSpellsAt = 280;

std::uint8_t* savedBytes(const NPCRecord& record)
{
    return npcData ? npcData->record(record.getIndex()) : nullptr;
}

} // namespace

void NPCRecord::learnSpell(int n)
{
    std::uint8_t* bytes = savedBytes(*this);
    if (bytes && n >= 0 && n < spellCount)
        bytes[KnownSpellsAt + std::size_t(n / 8)] |= static_cast<std::uint8_t>(1u << (n % 8));
}

bool NPCRecord::knowsSpell(int n) const
{
    const std::uint8_t* bytes = savedBytes(*this);
    return bytes && n >= 0 && n < spellCount && (bytes[KnownSpellsAt + std::size_t(n / 8)] & (1u << (n % 8)));
}

int NPCRecord::highestSpellCircle() const
{
    const std::uint8_t* bytes = savedBytes(*this);
    return bytes ? bytes[SpellCircleAt] : 0;
}

void NPCRecord::setHighestSpellCircle(int circle)
{
    if (std::uint8_t* bytes = savedBytes(*this))
        bytes[SpellCircleAt] = static_cast<std::uint8_t>(std::clamp(circle, 0, 255));
}

NPCRecord* getNpcRecord(int npc)
{
    if (npc < 0 || npc >= NPCRecord::tableSize)
        return nullptr;
    return &npcTable[npc];
}

namespace {

constexpr int EquipEvent = 8;
constexpr int PropertyEquipped = 116;
constexpr std::uint32_t FlagEquipped = 0x80;

} // namespace

Item* NPCRecord::getEquipped(int slot) const
{
    if (slot < 0 || slot >= equipmentSlots || equipment[slot] == 0)
        return nullptr;
    Item* item = ItemHandleTable::getItem(equipment[slot]);
    return Item::isLive(item) ? item : nullptr;
}

int NPCRecord::findEquipSlot(const Item* item) const
{
    for (int slot = 0; item && slot < equipmentSlots; ++slot)
        if (getEquipped(slot) == item)
            return slot;
    return -1;
}

void NPCRecord::equipItem(int slot, Item* item)
{
    if (slot < 0 || slot >= equipmentSlots || !Item::isLive(item))
        return;
    unequipSlot(slot);
    equipment[slot] = ItemHandleTable::acquire(item);
    item->setProperty(PropertyEquipped, 1);
    item->setFlagWord(item->flags() | FlagEquipped);
    UsecodeEventSink::send(item, EquipEvent, 1);
}

Item* NPCRecord::unequipSlot(int slot)
{
    if (slot < 0 || slot >= equipmentSlots || equipment[slot] == 0)
        return nullptr;
    Item* item = getEquipped(slot);
    ItemHandleTable::release(equipment[slot]);
    equipment[slot] = 0;
    if (item) {
        item->setProperty(PropertyEquipped, 0);
        item->setFlagWord(item->flags() & ~FlagEquipped);
        UsecodeEventSink::send(item, EquipEvent, 0);
    }
    return item;
}

void NPCRecord::clearEquipment()
{
    for (std::uint32_t& row : equipment) {
        ItemHandleTable::release(row);
        row = 0;
    }
}

// The handle table is made anew with the table, so the slots' references are dropped, not released.
void resetNpcTable()
{
    std::fill(std::begin(npcTable), std::end(npcTable), NPCRecord{});
}
