#pragma once
// A character's record in the NPC table (record 0 is the avatar; 0 to 351 come from npc.flx, 353
// to 511 are runtime copies of generic NPCs). The struct is the stored record itself: 316 bytes,
// little-endian, no pointers and no padding, the same in npc.flx, in memory and in saved games.
// The world model reads the same bytes through NpcRecords. Reserved bytes travel unchanged.

#include "core/Vector3.h"
#include "npc/AttachmentPlacement.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

class Element;
class Quaternion;
class Item;
class ItemProcess;
class MapItemStore;

namespace NPCFlag {
constexpr std::uint32_t Invulnerable = 0x1;
constexpr std::uint32_t Poisoned = 0x2;
constexpr std::uint32_t Dead = 0x20;
// Each of the three makes the NPC unavailable like Dead.
constexpr std::uint32_t WithdrawnMask = 0x40 | 0x400 | 0x100000;
constexpr std::uint32_t PostureA = 0x100;
constexpr std::uint32_t Untargetable = 0x200;
constexpr std::uint32_t Template = 0x800;
constexpr std::uint32_t Charmed = 0x1000;
constexpr std::uint32_t NoSpellcasting = 0x10000;
constexpr std::uint32_t HasCombatant = 0x400000;
constexpr std::uint32_t AvatarFar = 0x800000;
constexpr std::uint32_t OnHighway = 0x1000000;
constexpr std::uint32_t TravelEnded = 0x2000000;
constexpr std::uint32_t Hostile = 0x4000000;
constexpr std::uint32_t BornHostile = 0x8000000;
constexpr std::uint32_t ScriptHeld = 0x10000000;
constexpr std::uint32_t AvatarNear = 0x20000000;
constexpr std::uint32_t LeafActivityRunning = 0x40000000;
constexpr std::uint32_t PathBlocked = 0x80000000;
// Dead and the three Withdrawn bits.
constexpr std::uint32_t UnavailableMask = 0x100460;
} // namespace NPCFlag

namespace NPCStateFlag {
constexpr std::uint32_t Inert = 0x1;
constexpr std::uint32_t HighwayPaused = 0x2;
constexpr std::uint32_t Recovering = 0x4;
constexpr std::uint32_t DestroyBodyWithCombatant = 0x8;
constexpr std::uint32_t FoeClassB = 0x10;
constexpr std::uint32_t ScheduleDirty = 0x20;
constexpr std::uint32_t PostureB = 0x40;
constexpr std::uint32_t Passive = 0x80;
constexpr std::uint32_t LoiterSounds = 0x100;
constexpr std::uint32_t FoeClassA = 0x200;
constexpr std::uint32_t HardHitter = 0x400;
constexpr std::uint32_t ManaDrainer = 0x800;
constexpr std::uint32_t HomePending = 0x1000;
constexpr std::uint32_t AvatarNeverHostile = 0x2000;
} // namespace NPCStateFlag

class NPCRecord {
public:
    static constexpr int tableSize = 512;
    static constexpr int storedCount = 352;
    static constexpr int recordSize = 316;
    // Kept for the callers that name the bits this way.
    static constexpr std::uint32_t flagInvulnerable = NPCFlag::Invulnerable;
    static constexpr std::uint32_t flagPoisoned = NPCFlag::Poisoned;
    static constexpr std::uint32_t flagDead = NPCFlag::Dead;
    static constexpr std::uint32_t flagSharedRecord = NPCFlag::Template;
    static constexpr std::uint32_t flagScriptHeld = NPCFlag::ScriptHeld;
    // The walk signal: a travel process was blocked or stopped before arriving; the NPC's
    // activity tests and clears it.
    static constexpr std::uint32_t flagTravelEnded = NPCFlag::TravelEnded;

    // What last reached receiveDamage, kept beside the table (not part of the stored record).
    struct Blow {
        int amount = 0;
        Vector3 source;
        int kind = 0;
        std::uint32_t damageBits = 0;
        int attacker = -1;
    };

    // The NPC's world item: its live item, else its body item in the NPC item store, else null.
    Item* getItem() const;
    // The record's number in npcTable, or -1 for a record outside it.
    int getIndex() const;
    // The record is one the table holds: the avatar's (its world item is made where the game
    // starts), or one with a body (bodyItemOffset 0 marks an unused slot).
    bool inUse() const { return bodyItemOffset != 0 || getIndex() == 0; }
    // No Dead or Withdrawn bit and hit points above 0.
    bool isAvailable() const { return !(flags & NPCFlag::UnavailableMask) && hitPoints != 0; }
    // Available and within 250 units (3D, folded on wrapping maps) of the avatar's item.
    bool isNearAvatar() const;
    // All three levels below 4 and hit points below both maxima.
    bool isValid() const;

    // Home position from item properties 70 and 71 of the NPC's item (x and y in bits 0-23, the
    // height code in the top bytes: 70 its low byte, 71 its high byte; above 0x8000 the height is
    // 0x8000 - code); the record's position when either property is absent.
    void getHomePosition(std::int32_t out[3]) const;
    // Writes position into properties 70 and 71 when the NPC is on the current map and force is
    // set, HomePending is set or a property is absent; off the current map only HomePending is set.
    void storeHomePosition(bool force);

    // The single entry for damage: nothing for an invulnerable NPC; otherwise the blow is noted and
    // handed to the combat system as direct damage (flags: 0x1 scatter, 0x4 resistances and armour).
    void receiveDamage(int amount, const Vector3& source, int kind, std::uint32_t damageBits, int attacker);
    const Blow& lastBlow() const;
    // How many blows reached receiveDamage since the table was reset.
    int blows() const;
    // Adds hit points up to the maximum; nothing for a dead NPC or n below 1.
    void heal(int n);
    // Level 0..3 (other values are clamped). Strength sets the maximum hit points to 30 per level
    // (30 at level 0) with full health; intelligence sets the maximum mana to 10 per level (10 at
    // level 0) with full mana.
    void setStrength(int level);
    void setDexterity(int level);
    void setIntelligence(int level);
    void setMaxHitPoints(int n)
    {
        hitPoints = maxHitPoints = baseMaxHitPoints = static_cast<std::uint16_t>(n);
    }
    // setMaxHitPoints(maxHitPoints + n).
    void addMaxHitPoints(int n);
    // Raise the level by n (at most to 3): strength adds 30 maximum hit points per level with full
    // health; intelligence adds 10 maximum mana per level and as much mana, up to the maximum.
    // Level arithmetic takes the low byte of n.
    void raiseStrength(int n);
    void raiseDexterity(int n);
    void raiseIntelligence(int n);
    // Both mana maxima rise by n and mana by n up to the new maximum; reduceMaxMana lowers the
    // maxima and mana by n, none below 0.
    void addMaxMana(int n);
    void reduceMaxMana(int n);
    // Mana left, a spell circle and no NoSpellcasting flag.
    bool canCast() const;
    // A dead NPC (0 hit points) gets full health, loses Dead and its combatant is made again.
    void revive();

    // A new item of the type made at the NPC's item and given flag 2; another NPC's also flag 0x80.
    // It goes into the NPC's item when that accepts it, else it is put down on the nearest free
    // place around the NPC. The item (after a merge, the pile it joined), or null when none was
    // made.
    // The avatar's new item goes into its inventory through the installed pick-up path (which
    // answers the item kept, after a merge the pile it joined); without one, as another NPC's.
    Item* giveNewItem(int type);
    static inline Item* (*takeIntoInventory)(Item* item) = nullptr;
    // The first item of the type anywhere inside the NPC's item, else giveNewItem(type).
    Item* ensureHasItem(int type);
    // PostureB, or a sleep-in-bed activity (process type 188) runs on the NPC's item.
    bool isInBed() const;

    // Equipment slots 0 to 6 (slot 5 the quiver): equipping sends the item usecode event 8 with 1,
    // emptying a slot event 8 with 0. An equipped item carries property 116 = 1 and flag 0x80.
    // Each slot holds its item's offset in the full pool of the equipment store: the current map's
    // store for a template record (and its runtime copies), else the NPC item store when it holds
    // the NPC's body, else the store of the NPC's world item (a character without a stored body).
    static constexpr int equipmentSlots = 7;
    static constexpr int quiverSlot = 5;
    MapItemStore* equipmentStore() const;
    // The live item at the slot's offset in the equipment store; null for an empty slot, a slot
    // outside 0..6 or an offset that names no live item there.
    Item* getEquipped(int slot) const;
    bool isSlotEmpty(int slot) const { return getEquipped(slot) == nullptr; }
    // The slot holding the item, -1 when none.
    int findEquipSlot(const Item* item) const;
    // Slots outside 0..6 are refused. What the slot held is emptied out and dropped beside the NPC,
    // unless it is the item being equipped. A torch of type 574 (or 863) with fuel (property 7 above
    // 0) is equipped as a new lit one of type 575 (864) and the unlit one destroyed; a hand weapon
    // (class 0 to 4) sets weaponClass, cleared again when it leaves. An item not directly inside the
    // NPC's world item (in a bag it carries, or elsewhere) is put into it first; one that then lies
    // outside the equipment store cannot be named by an offset and is refused, logged.
    // While the NPC's body is in the fast area, an equipped item other than the quiver's is shown:
    // its model hangs under the slot's hard-point node of the body model (equipmentNodes names the
    // attached subtree by its instance number), and leaves it when the slot is emptied.
    void equipItem(int slot, Item* item);
    // The avatar's equipping effects of a weapon entering or leaving a slot (nothing for other
    // NPCs or items without a weapon row; a type above 11 is logged and ignored). Most show only
    // in the weapon hand (slot 1): a world effect at the avatar or near it, models hung at the
    // magic node of the body, or both; equipEffectPrimary and equipEffectSecondary keep what is to
    // be stopped or taken off again (an effect id or an attachment instance). Type 8 raises the
    // mana maxima by 5 in any slot; torches (10 and 11) hand the bearer a new torch process.
    void startEquipEffect(int slot, Item* item);
    void stopEquipEffect(int slot, Item* item);
    // What the equipping effects start outside the record. World effects answer their effect id
    // (0 for none) and are stopped by it; the torch process of a bearer is lit for a torch at a
    // node and put out (the record ends the process after). Null members take the defaults: the
    // world-effect factory, the particle system and the avatar's torch process.
    struct EquipEffectPort {
        std::uint32_t (*worldEffectAtItem)(int effect, Item* at, const float parameters[12]) = nullptr;
        std::uint32_t (*worldEffectAtPoint)(int effect, const Vector3& at, const float parameters[12]) = nullptr;
        void (*stopWorldEffect)(std::uint32_t effectId) = nullptr;
        void (*lightTorch)(Item* bearer, Item* torch, int node) = nullptr;
        void (*putOutTorch)(ItemProcess& process) = nullptr;
    };
    static void setEquipEffectPort(const EquipEffectPort& port);
    static const EquipEffectPort& equipEffectPort();
    // Builds the default-appearance model of the item type and hangs it at the node of the body
    // model with identity orientation and the uniform scale; the body's physics body takes the new
    // shape. Answers the attachment instance, 0 when the body is not shown or the node or model is
    // missing. detachBodyAttachment takes such a subtree off the body and deletes it.
    std::uint32_t attachTypeModel(int itemType, int node, float scale);
    void detachBodyAttachment(std::uint32_t instance);
    // Moves the item's model (the root node of its Element, with its subtree) onto the body node
    // "TORSO" (1), "RIGHT_BICEP" (2) or "LEFT_BICEP" (3) so that it keeps its present world
    // placement moved by offset (world units), with the item's scale. Answers the attachment
    // instance, 0 for another selector, a body not shown, a missing node or an item model whose
    // root has no mesh (nothing then changes). detachBodyAttachment takes it off again.
    std::uint32_t attachToBodyNode(Item* item, int selector, const Vector3& offset);
    // The same for a new default-appearance model of the item type placed at (at, orientation)
    // in the world with the uniform scale.
    std::uint32_t attachTypeModelToBodyNode(int itemType, int selector, const Vector3& at,
                                            const Quaternion& orientation, float scale);
    // Where the root of the attachment stands under the node it hangs on; false when the body is
    // not shown or holds no such attachment.
    bool bodyAttachmentPlacement(std::uint32_t instance, AttachmentPlacement& placement) const;
    // Hangs a new default-appearance model of the item type at the body node of the selector,
    // placed under it as given (as a load puts back what hung on the body before it was built
    // afresh), under the instance number it held before when the body has none such; the
    // attachment instance, or 0 as attachToBodyNode.
    std::uint32_t reattachTypeModel(int itemType, int selector, const AttachmentPlacement& placement,
                                    std::uint32_t formerInstance);
    // Empties the slot and answers its item (null when it was empty). With drop, an item directly
    // inside the NPC's world item is taken out and put into the world at the NPC's position with
    // height 30000; the answer is the record it became.
    Item* unequipSlot(int slot, bool drop = false);
    void clearEquipment();
    // The store moved an item's record within it: a slot naming the old record's offset names the
    // new one. Nothing when the records are not of this record's equipment store.
    void relocateEquipment(const Item* oldItem, const Item* newItem);
    // Empties every slot whose offset names no live item of the equipment store (out of its pool,
    // off a record boundary, a freed record) or an item that is not carried by the NPC; each
    // emptied slot is logged. Nothing without an equipment store.
    void checkEquipment();
    // Shows the slot's item on the body (nothing for the quiver, an empty slot or a body out of the
    // fast area; no model for an unresolved hard point). With effects its equipping effect starts,
    // as binding the body does; without, as restoring a saved game does, the effect counts as
    // running (its mana boost is in the restored maxima) and only the models hung at the magic node
    // are hung again. showEquipment shows every slot, hideEquipment takes every shown model off
    // the body.
    void showSlot(int slot, bool withEffects);
    void showEquipment(bool withEffects);
    void hideEquipment();
    // Stops the equipping effects of every slot but the quiver, as leaving a map does.
    void removeEquipEffects();
    // Which slots' equipping effects run is kept beside the table: an effect starts once, until it
    // is stopped. A record read from npc.flx runs none; a restored one runs those of every filled
    // slot but the quiver, as when it was saved.
    void forgetEquipEffects();
    void resumeEquipEffects();
    bool equipEffectRunning(int slot) const;
    // The slot's effect counted as stopped (its item is gone); resumeEquipEffect counts it as
    // running and hangs again the models of the magic node in the weapon hand.
    void forgetEquipEffect(int slot);
    void resumeEquipEffect(int slot, Item* item);
    // Shows the model of another appearance for the slot's item in place of the one shown; false
    // for the quiver, an empty slot, a body not shown or an appearance without a model.
    bool swapSlotModel(int slot, int appearance);
    // The slot whose model on the body carries the attachment instance, -1 when none.
    int slotShownAs(std::uint32_t instance) const;
    // Where the models come from: a new element for an item's appearance (the caller takes its
    // root and deletes it), or null; and the record's body model while its body is in the fast
    // area, else null. Null restores the game's own: the appearance archive, and the Element of
    // the record's item when that item is shown.
    using EquipmentModelSource = Element* (*)(int appearance);
    using BodyModelSource = Element* (*)(const NPCRecord& record);
    static void setEquipmentModelSources(EquipmentModelSource models, BodyModelSource bodies);

    // Spells 0 to 46: bit (n mod 8) of byte n / 8 of knownSpells; nothing for other numbers.
    static constexpr int spellCount = 47;
    void learnSpell(int n);
    void forgetSpell(int n);
    bool knowsSpell(int n) const;
    // The highest spell circle the NPC may cast (0 none, 8 all).
    int highestSpellCircle() const { return spellCircle; }
    // The avatar's spell circle from the story: how many of the global flags 2, 49, 117, 123, 164,
    // 222, 236 and 249 are set (0 to 8). The flags are read through the installed source (none: 0).
    static int getSpellCircle();
    static inline int (*storyFlag)(int n) = nullptr;
    void setHighestSpellCircle(int circle);

    bool isScriptHeld() const { return flags & NPCFlag::ScriptHeld; }
    void setScriptHeld() { flags |= NPCFlag::ScriptHeld; }
    void clearScriptHeld() { flags &= ~NPCFlag::ScriptHeld; }

    // The display name (at most 31 characters are kept).
    std::string getName() const;
    void setName(const std::string& text);

    // Every field, in stored order. Offsets are checked below.
    std::uint32_t bodyItemOffset = 0; // 0 unused, 1 runtime copy, else an offset in the NPC item store
    char name[32] = {};
    std::uint8_t gender = 0;
    std::uint8_t spellCircle = 0;
    std::uint8_t armour = 0;
    std::uint8_t reserved39 = 0;
    std::int32_t strength = 0;
    std::int32_t dexterity = 0;
    std::int32_t intelligence = 0;
    std::uint16_t hitPoints = 0;
    std::uint16_t maxHitPoints = 0;
    std::uint16_t baseMaxHitPoints = 0;
    std::uint16_t mana = 0;
    std::uint16_t maxMana = 0;
    std::uint16_t baseMaxMana = 0;
    std::uint8_t reserved64[4] = {};
    std::int32_t creatureType = 0; // -1: never gets a combatant
    std::uint32_t flags = 0;       // NPCFlag bits
    std::uint16_t activityType = 0;
    std::uint16_t defaultActivityType = 0;
    std::int16_t defaultActivityArg = 0;
    std::uint8_t reserved82 = 0;
    std::uint8_t moverCount = 0;
    std::uint16_t sightRange = 0; // world units
    std::uint8_t viewAngle = 0;   // degrees
    std::uint8_t nearSightPercent = 0;
    std::int32_t mapNumber = 0;
    std::int32_t positionX = 0;
    std::int32_t positionY = 0;
    std::int16_t positionZ = 0;
    std::uint8_t reserved102[2] = {};
    std::uint8_t scheduleDepth = 0;
    std::uint8_t scheduleEntry = 0;
    std::int16_t activityArg = 0;
    std::uint8_t modelScale[3] = {}; // percent along x, y, z; 0 means 100
    std::uint8_t reserved111 = 0;
    // Per slot: the equipped item's offset in the equipment store's full pool, 0 for an empty slot.
    std::uint32_t equipment[equipmentSlots] = {};
    // The attachment instance of each slot's model shown on the body, 0 when none is shown.
    std::uint32_t equipmentNodes[equipmentSlots] = {};
    std::int32_t weaponClass = 0;
    std::int32_t recoveryTime = 0; // ms of invulnerability after a hit
    std::int32_t movementType = 0;
    std::uint16_t air = 0;
    std::uint16_t maxAir = 0;
    std::uint16_t fullAir = 0;
    std::uint8_t reserved186[10] = {};
    std::uint32_t stateFlags = 0; // NPCStateFlag bits
    std::int32_t surfaceMaterial = 0;
    std::uint32_t equipEffectPrimary = 0;
    std::uint32_t equipEffectSecondary = 0;
    std::uint8_t reserved212[14] = {};
    std::uint16_t nearTriggerDistance = 0;
    std::uint16_t farTriggerDistance = 0;
    std::int16_t pendingActivityArg = 0;
    std::int32_t travelCancelCount = 0;
    std::uint16_t scheduleEntryTime = 0;
    std::uint16_t scheduleTakenTime = 0;
    std::int32_t activityTimer = 0;
    std::uint32_t pendingActivityType = 0;
    std::int32_t leafActivityTimer = 0;
    std::uint8_t reserved252[20] = {};
    std::uint8_t scheduleStack[8] = {};
    std::uint8_t knownSpells[12] = {};
    // Weapon levels 0 to 3: fists, one-handed, two-handed, staffs, ranged.
    std::array<std::int32_t, 5> skills{};
    std::uint8_t reserved312[4] = {};
};

static_assert(std::endian::native == std::endian::little, "NPC records are stored little-endian");
static_assert(sizeof(NPCRecord) == NPCRecord::recordSize);
static_assert(offsetof(NPCRecord, strength) == 40 && offsetof(NPCRecord, hitPoints) == 52);
static_assert(offsetof(NPCRecord, creatureType) == 68 && offsetof(NPCRecord, flags) == 72);
static_assert(offsetof(NPCRecord, sightRange) == 84 && offsetof(NPCRecord, mapNumber) == 88);
static_assert(offsetof(NPCRecord, positionX) == 92 && offsetof(NPCRecord, modelScale) == 108);
static_assert(offsetof(NPCRecord, equipment) == 112 && offsetof(NPCRecord, equipmentNodes) == 140);
static_assert(offsetof(NPCRecord, movementType) == 176 && offsetof(NPCRecord, stateFlags) == 196);
static_assert(offsetof(NPCRecord, nearTriggerDistance) == 226 && offsetof(NPCRecord, travelCancelCount) == 232);
static_assert(offsetof(NPCRecord, leafActivityTimer) == 248 && offsetof(NPCRecord, scheduleStack) == 272);
static_assert(offsetof(NPCRecord, knownSpells) == 280 && offsetof(NPCRecord, skills) == 292);

extern NPCRecord npcTable[NPCRecord::tableSize];

// Record n (0..511), or null. Record 0 is the avatar's.
NPCRecord* getNpcRecord(int npc);
// The world item of NPC n (see NPCRecord::getItem), or null.
Item* getNpcItem(int npc);
// The map bound to the fast area, or null.
class GameMap;
GameMap* currentGameMap();
// Every record back to zero.
void resetNpcTable();
// value - n, or 0 when n exceeds the value.
std::uint16_t subtractClamped(std::uint16_t value, int n);
