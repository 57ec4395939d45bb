// Statistic levels with the hit points and mana that follow from them, spells, and new items
// given to an NPC.

#include "npc/NPCRecord.h"

#include <algorithm>

#include "npc/AvatarCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NpcHudSignal.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/ItemProcessLookup.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr int MaxLevel = 3;
constexpr int HitPointsPerLevel = 30;
constexpr int ManaPerLevel = 10;
constexpr std::uint32_t FlagGiven = 0x2;
constexpr std::uint32_t FlagCarriedByNpc = 0x80;
constexpr int SleepInBedProcType = 188;
// Each story flag set opens one more spell circle to the avatar.
constexpr int CircleFlags[] = {2, 49, 117, 123, 164, 222, 236, 249};

std::uint16_t clampWord(int n)
{
    return static_cast<std::uint16_t>(std::clamp(n, 0, 0xFFFF));
}

} // namespace

void NPCRecord::addMaxHitPoints(int n)
{
    NpcHud::setMaxHitPoints(*this, maxHitPoints + n);
}

void NPCRecord::raiseStrength(int n)
{
    n &= 0xFF;
    NpcHud::setMaxHitPoints(*this, maxHitPoints + HitPointsPerLevel * n);
    strength = std::min(strength + n, MaxLevel);
}

void NPCRecord::raiseDexterity(int n)
{
    dexterity = std::min(dexterity + (n & 0xFF), MaxLevel);
}

void NPCRecord::raiseIntelligence(int n)
{
    n &= 0xFF;
    addMaxMana(ManaPerLevel * n);
    intelligence = std::min(intelligence + n, MaxLevel);
    if (getIndex() == 0)
        if (AvatarCombatant* avatar = avatarCombatant())
            avatar->refreshResistances();
}

void NPCRecord::addMaxMana(int n)
{
    maxMana = clampWord(maxMana + n);
    baseMaxMana = clampWord(baseMaxMana + n);
    mana = static_cast<std::uint16_t>(std::min<int>(mana + n, maxMana));
    NpcHud::signalFor(*this, NpcHudSignal::ManaGain);
}

void NPCRecord::reduceMaxMana(int n)
{
    maxMana = clampWord(maxMana - n);
    baseMaxMana = clampWord(baseMaxMana - n);
    mana = clampWord(mana - n);
    NpcHud::signalFor(*this, NpcHudSignal::ManaLoss);
}

bool NPCRecord::canCast() const
{
    return mana != 0 && spellCircle != 0 && !(flags & NPCFlag::NoSpellcasting);
}

void NPCRecord::revive()
{
    if (hitPoints != 0)
        return;
    hitPoints = maxHitPoints;
    flags &= ~NPCFlag::Dead;
    // A new combatant starts from its class's reset, as a bound body's does.
    if (Combatant* combatant = combatSystem ? combatSystem->createCombatant(getIndex()) : nullptr)
        combatant->resetCombatState();
}

void NPCRecord::forgetSpell(int n)
{
    if (n >= 0 && n < spellCount)
        knownSpells[n / 8] &= static_cast<std::uint8_t>(~(1u << (n % 8)));
}

Item* NPCRecord::giveNewItem(int type)
{
    Item* self = getItem();
    if (!Item::isLive(self))
        return nullptr;
    ItemHandle made = createItemOfType(type, self->getWorldPosition(), 0);
    Item* item = made.get();
    if (!Item::isLive(item))
        return nullptr;
    item->setFlagWord(item->flags() | FlagGiven | (getIndex() != 0 ? FlagCarriedByNpc : 0));
    if (getIndex() == 0 && takeIntoInventory)
        return takeIntoInventory(item);
    bool merged = false;
    if (self->canAccept(item, merged) && currentItemStore && currentItemStore->ownsRecord(item)) {
        if (Item* inside = self->addContent(currentItemStore->unlinkItem(item)))
            return inside;
    }
    // What the body does not take is put down beside the NPC, not inside its body; an item left
    // unplaced by a refused container goes there too.
    if (Item* left = made.get(); Item::isLive(left) && !left->isContained())
        made.placeNearestFree(self->getWorldPosition());
    return made.get();
}

int NPCRecord::getSpellCircle()
{
    int circle = 0;
    for (int flag : CircleFlags)
        circle += storyFlag && storyFlag(flag) != 0 ? 1 : 0;
    return circle;
}

Item* NPCRecord::ensureHasItem(int type)
{
    // What the NPC carries hangs under its body item in the NPC item store; the world item on a map
    // only mirrors the body's first content offset, which names a record of that store. A record that
    // belongs to its map keeps its things under its item there.
    Item* body = npcData && !(flags & NPCFlag::Template) ? npcData->bodyItem(getIndex()) : nullptr;
    MapItemStore* store = body ? MapItemStore::possessionsStore() : nullptr;
    if (!body) {
        body = getItem();
        store = Item::isLive(body) ? body->holdingStore() : nullptr;
    }
    if (Item* found = store ? store->findContentOfTypeDeep(body, type) : nullptr)
        return found;
    return giveNewItem(type);
}

bool NPCRecord::isInBed() const
{
    if (stateFlags & NPCStateFlag::PostureB)
        return true;
    const Item* self = getItem();
    return self && findItemProcess(self, SleepInBedProcType) != nullptr;
}
