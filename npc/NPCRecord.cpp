#include "npc/NPCRecord.h"

#include "core/CrashBox.h"
#include "core/RegistryManager.h"
#include "npc/CombatSystem.h"
#include "npc/DamageInfo.h"
#include "npc/NPCDataManager.h"
#include "npc/NpcHudSignal.h"
#include "npc/AttachAdjustTable.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemCreation.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/fastarea/FastArea.h"
#include "world/UsecodeEventSink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

NPCRecord npcTable[NPCRecord::tableSize];

namespace npcrecord {

constexpr int PropertyHomeX = 70;
constexpr int PropertyHomeY = 71;
constexpr float NearAvatarDistance = 250.0f;

// What reached receiveDamage, per NPC: beside the table, never stored.
std::array<NPCRecord::Blow, NPCRecord::tableSize> lastBlows;
std::array<int, NPCRecord::tableSize> blowCounts{};

} // namespace npcrecord

GameMap* currentGameMap()
{
    return currentItemStore && gameMapTable ? gameMapTable->findMap(currentItemStore->getMapNumber()) : nullptr;
}

Item* getNpcItem(int npc)
{
    if (npc < 0 || npc >= NPCRecord::tableSize)
        return nullptr;
    if (Item* live = npcData ? npcData->liveItem(npc) : nullptr)
        return live;
    return npcData ? npcData->bodyItem(npc) : nullptr;
}

Item* NPCRecord::getItem() const
{
    return getNpcItem(getIndex());
}

int NPCRecord::getIndex() const
{
    const std::less<const NPCRecord*> before;
    if (before(this, npcTable) || !before(this, npcTable + tableSize))
        return -1;
    return static_cast<int>(this - npcTable);
}

bool NPCRecord::isNearAvatar() const
{
    if (!isAvailable())
        return false;
    const Item* avatar = getNpcItem(0);
    const Item* self = getItem();
    if (!avatar || !self)
        return false;
    const WorldPoint a = avatar->getWorldPosition();
    const WorldPoint b = self->getWorldPosition();
    const Vector3 pa(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
    const Vector3 pb(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z));
    const GameMap* map = currentGameMap();
    const Vector3 d = map ? map->wrapDelta(pb, pa) : pb - pa;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < npcrecord::NearAvatarDistance;
}

bool NPCRecord::isValid() const
{
    return strength < 4 && dexterity < 4 && intelligence < 4 && hitPoints < maxHitPoints && hitPoints < baseMaxHitPoints;
}

void NPCRecord::getHomePosition(std::int32_t out[3]) const
{
    if (NpcRecords::keptHome(getItem(), out))
        return;
    out[0] = positionX;
    out[1] = positionY;
    out[2] = positionZ;
}

void NPCRecord::storeHomePosition(bool force)
{
    if (!currentItemStore || currentItemStore->getMapNumber() != mapNumber) {
        stateFlags |= NPCStateFlag::HomePending;
        return;
    }
    Item* item = getItem();
    if (!item)
        return;
    ItemHandle handle(item);
    if (!force && !(stateFlags & NPCStateFlag::HomePending) && handle.getProperty(npcrecord::PropertyHomeX) != -1 &&
        handle.getProperty(npcrecord::PropertyHomeY) != -1)
        return;
    stateFlags &= ~NPCStateFlag::HomePending;
    const std::uint32_t code = positionZ >= 0 ? static_cast<std::uint32_t>(positionZ)
                                              : static_cast<std::uint32_t>(0x8000 - positionZ);
    handle.setProperty(npcrecord::PropertyHomeX, static_cast<std::int32_t>((static_cast<std::uint32_t>(positionX) & 0xFFFFFF) |
                                                                ((code & 0xFF) << 24)));
    handle.setProperty(npcrecord::PropertyHomeY, static_cast<std::int32_t>((static_cast<std::uint32_t>(positionY) & 0xFFFFFF) |
                                                                (((code >> 8) & 0xFF) << 24)));
}

void NPCRecord::receiveDamage(int amount, const Vector3& source, int kind, std::uint32_t damageBits, int attacker)
{
    if (flags & NPCFlag::Invulnerable)
        return;
    const int index = getIndex();
    if (index < 0)
        return;
    if (index == 0 && CombatSystem::cameraOverride && CombatSystem::cameraOverride())
        return;
    npcrecord::lastBlows[static_cast<std::size_t>(index)] = Blow{amount, source, kind, damageBits, attacker};
    ++npcrecord::blowCounts[static_cast<std::size_t>(index)];
    if (combatSystem) {
        DamageInfo info;
        info.target = index;
        info.amount = amount;
        info.position = source;
        info.flags = static_cast<std::uint32_t>(kind);
        info.damageTypes = damageBits;
        info.attacker = attacker;
        combatSystem->applyDamage(info);
    }
}

const NPCRecord::Blow& NPCRecord::lastBlow() const
{
    static const Blow none;
    const int index = getIndex();
    return index < 0 ? none : npcrecord::lastBlows[static_cast<std::size_t>(index)];
}

int NPCRecord::blows() const
{
    const int index = getIndex();
    return index < 0 ? 0 : npcrecord::blowCounts[static_cast<std::size_t>(index)];
}

void NPCRecord::heal(int n)
{
    if (hitPoints == 0 || n < 1)
        return;
    hitPoints = static_cast<std::uint16_t>(std::min<int>(maxHitPoints, hitPoints + n));
    NpcHud::signalFor(*this, NpcHudSignal::HealthGain);
}

void NpcHud::signalFor(const NPCRecord& record, NpcHudSignal kind)
{
    if (record.getIndex() == 0 && signal)
        signal(kind);
}

void NpcHud::setMaxHitPoints(NPCRecord& record, int n)
{
    const int before = record.maxHitPoints;
    record.setMaxHitPoints(n);
    if (record.maxHitPoints > before)
        signalFor(record, NpcHudSignal::HealthGain);
    else if (record.maxHitPoints < before)
        signalFor(record, NpcHudSignal::HealthDropSound);
}

void NPCRecord::setStrength(int level)
{
    level &= 0xFF;
    NpcHud::setMaxHitPoints(*this, level == 0 ? 30 : 30 * level);
    strength = std::min(level, 3);
}

void NPCRecord::setDexterity(int level)
{
    dexterity = std::clamp(level, 0, 3);
}

void NPCRecord::setIntelligence(int level)
{
    level &= 0xFF;
    mana = maxMana = baseMaxMana = static_cast<std::uint16_t>(level == 0 ? 10 : 10 * level);
    intelligence = std::min(level, 3);
}

void NPCRecord::learnSpell(int n)
{
    if (n >= 0 && n < spellCount)
        knownSpells[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
}

bool NPCRecord::knowsSpell(int n) const
{
    return n >= 0 && n < spellCount && (knownSpells[n / 8] & (1u << (n % 8)));
}

void NPCRecord::setHighestSpellCircle(int circle)
{
    spellCircle = static_cast<std::uint8_t>(std::clamp(circle, 0, 255));
}

std::string NPCRecord::getName() const
{
    return std::string(name, strnlen(name, sizeof name));
}

void NPCRecord::setName(const std::string& text)
{
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text.data(), std::min(text.size(), sizeof name - 1));
}

NPCRecord* getNpcRecord(int npc)
{
    if (npc < 0 || npc >= NPCRecord::tableSize)
        return nullptr;
    return &npcTable[npc];
}

std::uint16_t subtractClamped(std::uint16_t value, int n)
{
    return n > value ? 0 : static_cast<std::uint16_t>(value - n);
}

namespace npcrecord {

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

} // namespace npcrecord

void NPCRecord::setEquipmentModelSources(EquipmentModelSource models, BodyModelSource bodies)
{
    npcrecord::equipmentModelSource = models ? models : npcrecord::buildEquipmentModel;
    npcrecord::shownBody = bodies ? bodies : npcrecord::shownBodyModel;
}

namespace npcrecord {

// Hangs the root of a new model of the appearance at the node of the body model; the attachment
// instance, or 0 when the node or the model is missing. A hard point may be turned to lay a weapon
// along its axis; a model hung upright undoes that turn and hangs as the node's parent holds it, as
// an item built to stand on the floor must.
// Where a model sits on its node (relative to the node).
struct AttachPlacement {
    Vector3 location;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Quaternion orientation;
};

std::uint32_t hangModel(Element& body, int appearance, int node, float scale, bool upright = false,
                        const AttachPlacement* placement = nullptr)
{
    const ElementInstance* point = node >= 0 ? body.findNode(node, nullptr, 0) : nullptr;
    if (!point)
        return 0;
    std::unique_ptr<Element> model(equipmentModelSource(appearance));
    ElementInstance* root = model ? model->root() : nullptr;
    if (!root)
        return 0;
    root = model->detachNode(root, true);
    // The model hangs as it was built and is not posed by the body's animation.
    root->flags |= ElementInstance::NotPosed;
    if (placement) {
        root->setPosition(placement->location);
        root->setScale(placement->scale);
        root->setOrientation(placement->orientation);
    } else {
        if (upright)
            root->setOrientation(Quaternion::product(point->getOrientation().conjugated(), root->getOrientation()));
        if (scale != 1.0f)
            root->setScale(Vector3(scale, scale, scale));
    }
    const std::uint32_t instance = body.attachAtNode(root, node, 0);
    if (instance == 0 || instance == static_cast<std::uint32_t>(-2)) {
        delete root;
        return 0;
    }
    return instance;
}

} // namespace npcrecord

namespace npcrecord {

// Hangs the slot's item model at its hard point when the body is shown and the slot shows none.
void hangSlotModel(NPCRecord& record, int slot, Item& item, Element& body)
{
    if (record.equipmentNodes[slot] != 0)
        return;
    // A type with an attach-adjust row sits as its row places it; otherwise only a weapon lies
    // along a turned hard point and anything else held there stays upright.
    AttachPlacement placement;
    const bool adjusted = getAttachAdjust(item.type(), slot, placement.location, placement.scale, placement.orientation);
    const std::uint32_t instance = hangModel(body, item.appearance(), getHardPointNode(slot), 1.0f,
                                             !isWeaponType(item.type()), adjusted ? &placement : nullptr);
    if (instance == 0)
        return;
    record.equipmentNodes[slot] = instance;
    bodyModelChanged(record.getItem(), body);
}

} // namespace npcrecord

void NPCRecord::showSlot(int slot, bool withEffects)
{
    Item* item = getEquipped(slot);
    Element* body = npcrecord::shownBody(*this);
    if (slot == quiverSlot || !item || !body)
        return;
    npcrecord::hangSlotModel(*this, slot, *item, *body);
    if (withEffects)
        startEquipEffect(slot, item);
    else
        resumeEquipEffect(slot, item);
}

std::uint32_t NPCRecord::attachTypeModel(int itemType, int node, float scale)
{
    const Type* type = Type::get(itemType);
    Element* body = type ? npcrecord::shownBody(*this) : nullptr;
    const std::uint32_t instance = body ? npcrecord::hangModel(*body, type->defaultAppearance, node, scale) : 0;
    if (instance != 0)
        npcrecord::bodyModelChanged(getItem(), *body);
    return instance;
}

namespace npcrecord {

// Moves the model's root (with its subtree) onto the body node of the selector, keeping its world
// placement moved by offset; 0 when it cannot go there (nothing then changes).
std::uint32_t adoptAtBodyNode(const NPCRecord& record, Element& model, int selector, const Vector3& offset)
{
    static constexpr RegistryName bodyNodes[] = {"TORSO", "RIGHT_BICEP", "LEFT_BICEP"};
    if (selector < 1 || selector > 3 || !registryManager)
        return 0;
    Element* body = shownBody(record);
    const int name = registryManager->getNumber(bodyNodes[selector - 1]);
    ElementInstance* node = body && name > 0 ? body->findNode(name, nullptr, 0) : nullptr;
    ElementInstance* root = model.root();
    if (!node || !root || !root->mesh())
        return 0;
    // The model hangs where it was and is not posed by the body's animation.
    return body->adoptRoot(model, node, offset, model.getScale(), ElementInstance::NotPosed);
}

} // namespace npcrecord

std::uint32_t NPCRecord::attachToBodyNode(Item* item, int selector, const Vector3& offset)
{
    Element* model = Item::isLive(item) ? item->getElement() : nullptr;
    return model ? npcrecord::adoptAtBodyNode(*this, *model, selector, offset) : 0;
}

std::uint32_t NPCRecord::attachTypeModelToBodyNode(int itemType, int selector, const Vector3& at,
                                                   const Quaternion& orientation, float scale)
{
    const Type* type = Type::get(itemType);
    std::unique_ptr<Element> model(type ? npcrecord::equipmentModelSource(type->defaultAppearance) : nullptr);
    if (!model)
        return 0;
    model->setPosition(at);
    model->setOrientation(orientation);
    model->setScale(Vector3(scale, scale, scale));
    return npcrecord::adoptAtBodyNode(*this, *model, selector, Vector3());
}

namespace npcrecord {

// The first node of the tree from start (depth first) that belongs to the attachment: its root.
ElementInstance* attachmentRoot(ElementInstance* start, std::uint32_t instance)
{
    for (ElementInstance* n = start; n; n = n->nextSibling) {
        if (n->instance == instance)
            return n;
        if (ElementInstance* below = attachmentRoot(n->firstChild, instance))
            return below;
    }
    return nullptr;
}

} // namespace npcrecord

bool NPCRecord::bodyAttachmentPlacement(std::uint32_t instance, AttachmentPlacement& placement) const
{
    Element* body = instance != 0 ? npcrecord::shownBody(*this) : nullptr;
    const ElementInstance* root = body ? npcrecord::attachmentRoot(body->root(), instance) : nullptr;
    if (!root)
        return false;
    placement = {root->getPosition(), root->getOrientation(), root->getScale()};
    return true;
}

std::uint32_t NPCRecord::reattachTypeModel(int itemType, int selector, const AttachmentPlacement& placement,
                                           std::uint32_t formerInstance)
{
    const Type* type = Type::get(itemType);
    std::unique_ptr<Element> model(type ? npcrecord::equipmentModelSource(type->defaultAppearance) : nullptr);
    std::uint32_t instance = model ? npcrecord::adoptAtBodyNode(*this, *model, selector, Vector3()) : 0;
    Element* body = instance != 0 ? npcrecord::shownBody(*this) : nullptr;
    // What the body took on before it since (its collision box) numbers itself after it: the
    // attachment keeps its number, and with it the body's record.
    if (body)
        instance = body->renumberInstance(instance, formerInstance);
    ElementInstance* root = body ? npcrecord::attachmentRoot(body->root(), instance) : nullptr;
    if (!root)
        return instance;
    root->setPosition(placement.position);
    root->setOrientation(placement.orientation);
    root->setScale(placement.scale);
    body->invalidateNodes();
    return instance;
}

void NPCRecord::detachBodyAttachment(std::uint32_t instance)
{
    Element* body = instance != 0 ? npcrecord::shownBody(*this) : nullptr;
    if (!body)
        return;
    ElementInstance* off = body->detachInstance(instance);
    while (off) {
        ElementInstance* next = off->nextSibling;
        off->nextSibling = nullptr;
        delete off;
        off = next;
    }
    npcrecord::bodyModelChanged(getItem(), *body);
}

void NPCRecord::showEquipment(bool withEffects)
{
    for (int slot = 0; slot < equipmentSlots; ++slot)
        showSlot(slot, withEffects);
}

namespace npcrecord {

// Takes the slot's model off the body when it is shown there; the slot shows nothing after.
void hideSlot(NPCRecord& record, int slot)
{
    const std::uint32_t instance = record.equipmentNodes[slot];
    record.equipmentNodes[slot] = 0;
    record.detachBodyAttachment(instance);
}

} // namespace npcrecord

void NPCRecord::hideEquipment()
{
    for (int slot = 0; slot < equipmentSlots; ++slot)
        npcrecord::hideSlot(*this, slot);
}

bool NPCRecord::swapSlotModel(int slot, int appearance)
{
    Element* body = npcrecord::shownBody(*this);
    if (slot < 0 || slot >= equipmentSlots || slot == quiverSlot || !getEquipped(slot) || !body)
        return false;
    const std::uint32_t instance = npcrecord::hangModel(*body, appearance, getHardPointNode(slot), 1.0f);
    if (instance == 0)
        return false;
    npcrecord::hideSlot(*this, slot);
    equipmentNodes[slot] = instance;
    npcrecord::bodyModelChanged(getItem(), *body);
    return true;
}

int NPCRecord::slotShownAs(std::uint32_t instance) const
{
    for (int slot = 0; instance != 0 && slot < equipmentSlots; ++slot)
        if (equipmentNodes[slot] == instance)
            return slot;
    return -1;
}

MapItemStore* NPCRecord::equipmentStore() const
{
    if (flags & NPCFlag::Template)
        return currentItemStore;
    const int index = getIndex();
    if (npcData && npcData->bodyItem(index))
        return MapItemStore::possessionsStore();
    const Item* live = npcData ? npcData->liveItem(index) : nullptr;
    MapItemStore* holder = live ? live->holdingStore() : nullptr;
    return holder ? holder : currentItemStore;
}

Item* NPCRecord::getEquipped(int slot) const
{
    if (slot < 0 || slot >= equipmentSlots || equipment[slot] == 0)
        return nullptr;
    MapItemStore* store = equipmentStore();
    Item* item = store ? store->full().itemAt(equipment[slot]) : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

void NPCRecord::relocateEquipment(const Item* oldItem, const Item* newItem)
{
    MapItemStore* store = equipmentStore();
    if (!store || !oldItem || !newItem || !store->ownsRecord(oldItem) || !store->ownsRecord(newItem))
        return;
    const std::uint32_t from = store->full().offsetOf(oldItem);
    for (std::uint32_t& word : equipment)
        if (word == from) {
            word = store->full().offsetOf(newItem);
            return;
        }
}

int NPCRecord::findEquipSlot(const Item* item) const
{
    for (int slot = 0; item && slot < equipmentSlots; ++slot)
        if (getEquipped(slot) == item)
            return slot;
    return -1;
}

namespace npcrecord {

constexpr int PropertyLit = 7;
// An item dropped out of an equipment slot is put this high at the NPC's x and y.
constexpr std::int32_t DropHeight = 30000;
constexpr std::uint32_t FlagGiven = 0x2;
constexpr std::uint32_t FlagLitTorch = 0x4000;
// An unlit torch type with its lit fuel (property 7 above 0) is equipped as its lit type.
constexpr std::pair<int, int> LitTorches[] = {{574, 575}, {863, 864}};

// The item equipped instead of the one passed in: a lit torch of a torch with fuel (the unlit one
// is destroyed), else the item itself.
Item* lightTorch(Item* item)
{
    for (const auto& [unlit, lit] : LitTorches) {
        if (item->type() != unlit || item->getProperty(PropertyLit) <= 0)
            continue;
        Item* made = createItemOfType(lit, item->getWorldPosition(), FlagLitTorch).get();
        if (!Item::isLive(made))
            return item;
        made->setFlagWord(made->flags() | FlagGiven);
        if (MapItemStore* store = ItemHandle(item).itemStore())
            store->destroyItem(item, true);
        return made;
    }
    return item;
}

// A weapon row whose class is one of the hand classes 0 to 4, else -1.
int handWeaponClass(const Item* item)
{
    WeaponRecord row;
    return item && getWeaponRecord(item->type(), row) && row.weaponClass >= 0 && row.weaponClass <= 4
               ? row.weaponClass
               : -1;
}

// True when the item lies directly in the NPC's world item (its live item or its stored body).
bool directlyCarried(const NPCRecord& record, const Item* item)
{
    const Item* container = item && item->isContained() ? item->getContainer() : nullptr;
    if (!container)
        return false;
    const int index = record.getIndex();
    return container == (npcData ? npcData->liveItem(index) : nullptr) ||
           container == (npcData ? npcData->bodyItem(index) : nullptr);
}

// Puts an item of the current store, or one in a bag the NPC carries, directly into the NPC's world
// item there; answers the record it became, or the item unchanged when it cannot be put in.
Item* carry(const NPCRecord& record, Item* item)
{
    Item* self = record.getItem();
    if (!currentItemStore || !Item::isLive(self) || !currentItemStore->ownsRecord(self))
        return item;
    if (item->isContained()) {
        Item* out = item->removeFromContainer();
        if (!Item::isLive(out))
            return nullptr;
        item = out;
    }
    if (item->isContained() || !currentItemStore->ownsRecord(item))
        return item;
    const std::int32_t link = currentItemStore->linkOf(item);
    Item* inside = currentItemStore->addToContainer(self, currentItemStore->unlinkItem(item), nullptr, false);
    return inside ? inside : currentItemStore->recordAtLink(link);
}

} // namespace npcrecord

void NPCRecord::equipItem(int slot, Item* item)
{
    if (slot < 0 || slot >= equipmentSlots || !Item::isLive(item))
        return;
    // What the slot held is dropped beside the NPC; the item itself, put back in its own slot, stays.
    unequipSlot(slot, getEquipped(slot) != item);
    item = npcrecord::lightTorch(item);
    if (!Item::isLive(item))
        return;
    if (!npcrecord::directlyCarried(*this, item))
        item = npcrecord::carry(*this, item);
    MapItemStore* store = equipmentStore();
    if (!Item::isLive(item) || !store || !store->ownsRecord(item) || item->isCompact()) {
        logMessage("NPC %d: an item outside its equipment store cannot go into slot %d", getIndex(), slot);
        return;
    }
    if (const int weapon = npcrecord::handWeaponClass(item); weapon >= 0)
        weaponClass = weapon;
    equipment[slot] = store->full().offsetOf(item);
    item->setProperty(npcrecord::PropertyEquipped, 1);
    item->setFlagWord(item->flags() | npcrecord::FlagEquipped);
    UsecodeEventSink::send(item, npcrecord::EquipEvent, 1);
    if (Element* body = slot != quiverSlot ? npcrecord::shownBody(*this) : nullptr)
        npcrecord::hangSlotModel(*this, slot, *item, *body);
    startEquipEffect(slot, item);
}

Item* NPCRecord::unequipSlot(int slot, bool drop)
{
    if (slot < 0 || slot >= equipmentSlots || equipment[slot] == 0)
        return nullptr;
    Item* item = getEquipped(slot);
    if (item)
        stopEquipEffect(slot, item);
    else
        forgetEquipEffect(slot);
    npcrecord::hideSlot(*this, slot);
    equipment[slot] = 0;
    if (npcrecord::handWeaponClass(item) >= 0)
        weaponClass = 0;
    if (item && drop && npcrecord::directlyCarried(*this, item)) {
        WorldPoint at(positionX, positionY, npcrecord::DropHeight);
        if (const Item* self = getItem()) {
            at = const_cast<Item*>(self)->getWorldPosition();
            at.z = npcrecord::DropHeight;
        }
        if (Item* out = item->moveOutOfContainer(at); Item::isLive(out))
            item = out;
    }
    if (item) {
        item->setProperty(npcrecord::PropertyEquipped, 0);
        item->setFlagWord(item->flags() & ~npcrecord::FlagEquipped);
        UsecodeEventSink::send(item, npcrecord::EquipEvent, 0);
        if (Item::isLive(item))
            item->stopSound();
    }
    return item;
}

void NPCRecord::clearEquipment()
{
    std::fill(std::begin(equipment), std::end(equipment), 0u);
    forgetEquipEffects();
}

namespace npcrecord {

// An item's outermost container in the store that holds the item. The container links of a stored
// body's contents name records of that store whatever the current map is, while
// Item::getContainer reads an unflagged link in the current map's store.
const Item* outermostIn(MapItemStore& store, const Item* item)
{
    MapItemStore* possessions = MapItemStore::possessionsStore();
    for (int depth = 0; depth < 64 && item->isContained() && item->containerOffset() != 0; ++depth) {
        MapItemStore& holder = item->containerInNpcPossessions() && possessions ? *possessions : store;
        const Item* container = holder.full().itemAt(item->containerOffset());
        if (!Item::isLive(container))
            return nullptr;
        item = container;
    }
    return item;
}

} // namespace npcrecord

void NPCRecord::checkEquipment()
{
    MapItemStore* store = equipmentStore();
    if (!store)
        return;
    const Item* self = getItem();
    for (int slot = 0; slot < equipmentSlots; ++slot) {
        const std::uint32_t offset = equipment[slot];
        if (offset == 0)
            continue;
        const Item* item = store->full().itemAt(offset);
        // Carried: inside the NPC's world item, or for a stored body inside that body.
        const Item* outer = Item::isLive(item) && item->isContained() ? npcrecord::outermostIn(*store, item) : nullptr;
        const bool carried = outer && (outer == self || (npcData && outer == npcData->bodyItem(getIndex())));
        if (carried)
            continue;
        logMessage("NPC %d: equipment slot %d offset %u names no item it carries; the slot is emptied", getIndex(),
                   slot, offset);
        equipment[slot] = 0;
        equipmentNodes[slot] = 0;
        forgetEquipEffect(slot);
    }
}

void resetNpcTable()
{
    std::fill(std::begin(npcTable), std::end(npcTable), NPCRecord{});
    for (NPCRecord& record : npcTable)
        record.forgetEquipEffects();
    npcrecord::lastBlows.fill(NPCRecord::Blow{});
    npcrecord::blowCounts.fill(0);
}
