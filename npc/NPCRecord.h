#pragma once
// A character's record in the NPC table (record 0 is the avatar). For now it holds what the item
// behaviours, the conversations and the sound system read and change: the name, the flag word, the
// vitals, levels and skills, and the last blow it took; its item is the live item the NPC data
// manager keeps. The rest of the record follows with the NPC subsystem.

#include "core/Vector3.h"

#include <array>
#include <cstdint>
#include <string>

class Element;
class Item;

class NPCRecord {
public:
    static constexpr int tableSize = 512;
    // flags
    static constexpr std::uint32_t flagInvulnerable = 0x1;
    static constexpr std::uint32_t flagPoisoned = 0x2;
    static constexpr std::uint32_t flagDead = 0x20;
    static constexpr std::uint32_t flagSharedRecord = 0x800;
    static constexpr std::uint32_t flagScriptHeld = 0x10000000;
    // The walk signal: a travel process was blocked or stopped before arriving; the NPC's
    // activity tests and clears it.
    static constexpr std::uint32_t flagTravelEnded = 0x2000000;

    struct Blow {
        int amount = 0;
        Vector3 source;
        int kind = 0;
        std::uint32_t damageBits = 0;
        int attacker = -1;
    };

    // The record's item on its current map, or null.
    Item* getItem() const;
    // The record's number in npcTable, or -1 for a record outside it.
    int getIndex() const;

    // Takes hit points; nothing for an invulnerable NPC. At 0 the NPC is dead.
    void receiveDamage(int amount, const Vector3& source, int kind, std::uint32_t damageBits, int attacker);
    // Adds hit points up to the maximum; nothing for a dead NPC or n below 1.
    void heal(int n);
    // Level 0..3 (other values are clamped). Strength sets the maximum hit points to 30 per level
    // (30 at level 0) with full health; intelligence sets the maximum mana to 10 per level (10 at
    // level 0) with full mana.
    void setStrength(int level);
    void setDexterity(int level);
    void setIntelligence(int level);
    void setMaxHitPoints(int n) { hitPoints = maxHitPoints = n; }

    // Equipment slots 0 to 6 (slot 5 the quiver): equipping sends the item usecode event 8 with 1,
    // emptying a slot event 8 with 0. An equipped item carries property 116 = 1 and flag 0x80.
    static constexpr int equipmentSlots = 7;
    static constexpr int quiverSlot = 5;
    Item* getEquipped(int slot) const;
    bool isSlotEmpty(int slot) const { return getEquipped(slot) == nullptr; }
    // The slot holding the item, -1 when none.
    int findEquipSlot(const Item* item) const;
    // While the NPC's body is in the fast area, an equipped item other than the quiver's is shown:
    // its model hangs under the slot's hard-point node of the body model (equipmentNodes names the
    // attached subtree by its instance number), and leaves it when the slot is emptied.
    void equipItem(int slot, Item* item);
    // Empties the slot and answers its item (null when it was empty).
    Item* unequipSlot(int slot);
    void clearEquipment();
    // Shows the slot's item on the body (nothing for the quiver, an empty slot, an unresolved hard
    // point or a body out of the fast area); showEquipment shows every slot, hideEquipment takes
    // every shown model off the body.
    void showSlot(int slot);
    void showEquipment();
    void hideEquipment();
    // The slot whose model on the body carries the attachment instance, -1 when none.
    int slotShownAs(std::uint32_t instance) const;
    // Where the models come from: a new element for an item's appearance (the caller takes its
    // root and deletes it), or null; and the record's body model while its body is in the fast
    // area, else null. Null restores the game's own: the appearance archive, and the Element of
    // the record's item when that item is shown.
    using EquipmentModelSource = Element* (*)(int appearance);
    using BodyModelSource = Element* (*)(const NPCRecord& record);
    static void setEquipmentModelSources(EquipmentModelSource models, BodyModelSource bodies);

    // Spells 0 to 46: bit (n mod 8) of byte n / 8 of the known-spell set in the record's saved bytes
    // (the NPC data manager's table); nothing for other numbers or without a table.
    static constexpr int spellCount = 47;
    void learnSpell(int n);
    bool knowsSpell(int n) const;
    // The highest spell circle the NPC may cast (0 none, 8 all), a byte of the saved record.
    int highestSpellCircle() const;
    void setHighestSpellCircle(int circle);

    bool isScriptHeld() const { return flags & flagScriptHeld; }
    void setScriptHeld() { flags |= flagScriptHeld; }
    void clearScriptHeld() { flags &= ~flagScriptHeld; }

    std::string name;
    std::uint32_t flags = 0;
    // The walk and turn processes now moving the NPC (8 bits in the stored record).
    std::uint8_t moverCount = 0;
    int hitPoints = 0;
    int maxHitPoints = 0;
    int mana = 0;
    int maxMana = 0;
    int strength = 0;
    int dexterity = 0;
    int intelligence = 0;
    // Fists, one-handed, two-handed, staffs, range.
    std::array<int, 5> skills{};
    // The last blow received (count of blows in blows).
    Blow lastBlow;
    int blows = 0;
    // The handle rows of the equipped items, each holding a reference; 0 for an empty slot.
    std::array<std::uint32_t, equipmentSlots> equipment{};
    // The attachment instance of each slot's model shown on the body, 0 when none is shown.
    std::array<std::uint32_t, equipmentSlots> equipmentNodes{};
};

extern NPCRecord npcTable[NPCRecord::tableSize];

// Record n (0..511), or null. Record 0 is the avatar's.
NPCRecord* getNpcRecord(int npc);
// Every record back to its initial state.
void resetNpcTable();
