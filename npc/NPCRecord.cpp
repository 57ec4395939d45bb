#include "npc/NPCRecord.h"

#include "npc/NPCDataManager.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/UsecodeEventSink.h"

#include <algorithm>
#include <functional>
#include <memory>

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

// A new model of the appearance; null while the appearance archive's loader is not running.
Element* buildEquipmentModel(int appearance)
{
    return getAppearanceElement(appearance);
}

// The body's model while the body is in the fast area, else null.
Element* shownBodyModel(const NPCRecord& record)
{
    Item* body = record.getItem();
    if (!Item::isLive(body) || !(body->flags() & Item::flagShown))
        return nullptr;
    return body->getElement();
}

NPCRecord::EquipmentModelSource equipmentModelSource = buildEquipmentModel;
NPCRecord::BodyModelSource shownBody = shownBodyModel;

// The body's model took or lost nodes: they are stale, and its physics body takes the new shape.
void bodyModelChanged(Item* body, Element& model)
{
    model.invalidateNodes();
    if (Item::isLive(body))
        ItemHandle(body).rebuildPhysicsBody(true);
}

} // namespace

void NPCRecord::setEquipmentModelSources(EquipmentModelSource models, BodyModelSource bodies)
{
    equipmentModelSource = models ? models : buildEquipmentModel;
    shownBody = bodies ? bodies : shownBodyModel;
}

void NPCRecord::showSlot(int slot)
{
    Item* item = getEquipped(slot);
    const int node = getHardPointNode(slot);
    Element* body = shownBody(*this);
    if (slot == quiverSlot || !item || node < 0 || !body || equipmentNodes[slot] != 0)
        return;
    if (!body->findNode(node, nullptr, 0))
        return;
    std::unique_ptr<Element> model(equipmentModelSource(item->appearance()));
    ElementInstance* root = model ? model->root() : nullptr;
    if (!root)
        return;
    root = model->detachNode(root, true);
    // The item's model hangs as it was built and is not posed by the body's animation.
    root->flags |= ElementInstance::NotPosed;
    const std::uint32_t instance = body->attachAtNode(root, node, 0);
    if (instance == 0 || instance == static_cast<std::uint32_t>(-2)) {
        delete root;
        return;
    }
    equipmentNodes[slot] = instance;
    bodyModelChanged(getItem(), *body);
}

void NPCRecord::showEquipment()
{
    for (int slot = 0; slot < equipmentSlots; ++slot)
        showSlot(slot);
}

namespace {

// Takes the slot's model off the body when it is shown there; the slot shows nothing after.
void hideSlot(NPCRecord& record, int slot)
{
    const std::uint32_t instance = record.equipmentNodes[slot];
    record.equipmentNodes[slot] = 0;
    Element* body = instance != 0 ? shownBody(record) : nullptr;
    if (!body)
        return;
    ElementInstance* off = body->detachInstance(instance);
    while (off) {
        ElementInstance* next = off->nextSibling;
        off->nextSibling = nullptr;
        delete off;
        off = next;
    }
    bodyModelChanged(record.getItem(), *body);
}

} // namespace

void NPCRecord::hideEquipment()
{
    for (int slot = 0; slot < equipmentSlots; ++slot)
        hideSlot(*this, slot);
}

int NPCRecord::slotShownAs(std::uint32_t instance) const
{
    for (int slot = 0; instance != 0 && slot < equipmentSlots; ++slot)
        if (equipmentNodes[slot] == instance)
            return slot;
    return -1;
}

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
    showSlot(slot);
}

Item* NPCRecord::unequipSlot(int slot)
{
    if (slot < 0 || slot >= equipmentSlots || equipment[slot] == 0)
        return nullptr;
    Item* item = getEquipped(slot);
    hideSlot(*this, slot);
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
