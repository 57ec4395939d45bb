#pragma once
// The one magic manager: the spell table, casting (checks, payment, the spell's process), the list
// of active spells with the rules by which one caster's spells of one kind queue behind each other,
// the lookups the spells and their callers make, the readied spell item, the carry-over of the
// avatar's lasting spells across a map change, and the list's save record.
//
// Saved record, little-endian u32: version 0, entry count, count pids from the head.

#include "magic/ActiveSpellEntry.h"
#include "magic/SpellSnapshot.h"
#include "magic/SpellTable.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>

class Item;
class NPCRecord;
class Spell;

class MagicManager {
public:
    static constexpr std::uint32_t recordVersion = 0;
    // More pids than the process table has slots cannot be a list.
    static constexpr std::uint32_t maxRecordEntries = 5000;

    static constexpr int WizardEye = 14;
    static constexpr int TimeStop = 29;
    static constexpr int SpellFailureId = 46;

    MagicManager();
    ~MagicManager();
    MagicManager(const MagicManager&) = delete;
    MagicManager& operator=(const MagicManager&) = delete;

    // Checks and pays for a cast and makes the spell's process. Null when nothing was cast: a
    // refused cast (which may start a SpellFailure instead), a lasting spell dispelled by casting
    // it again, or a number without a spell class. castFlags bit 0: instant cast, paid by the
    // readied spell item instead of mana. castAnimation -1: the spell's default. endCallbackIndex:
    // persistent callback run when the spell is done (0 none).
    Spell* castSpell(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                     int endCallbackIndex);

    // Called by the spells themselves.
    void registerSpell(Spell* spell);
    void unregisterSpell(Spell* spell);

    // The first entry whose live spell has the number and, when given as live items, the caster
    // and the target; entries without a live spell met on the way are dropped.
    ActiveSpellEntry* findActiveSpell(int spell, Item* caster, Item* target);
    ActiveSpellEntry* findActiveSpellById(int spell) { return findActiveSpell(spell, nullptr, nullptr); }
    ActiveSpellEntry* findActiveSpellByCaster(int spell, Item* caster) { return findActiveSpell(spell, caster, nullptr); }
    ActiveSpellEntry* findActiveSpellOn(int spell, Item* caster, Item* target)
    {
        return findActiveSpell(spell, caster, target);
    }
    // The entry holding the spell's pid, or null.
    ActiveSpellEntry* findEntry(const Spell* spell);

    // Queue neighbours of one caster's spells of one kind.
    bool isAloneOfKind(const Spell* spell);
    Spell* getNextOfKind(const Spell* spell);
    Spell* getPreviousOfKind(const Spell* spell);

    void endAllSpells();
    // Ends every spell cast by the avatar's live item; drops entries without a live spell.
    void endAvatarSpells();
    // Forgets every entry; the processes are left alone.
    void clearActiveList();
    const std::list<ActiveSpellEntry>& activeSpells() const { return active_; }

    const SpellInfo* getSpellInfo(int spell) const { return table_.get(spell); }
    static int getSpellCircle(int spell) { return SpellTable::circle(spell); }
    static std::uint16_t getSpellIconType(int spell) { return SpellTable::iconType(spell); }
    static int spellIdFromItemType(int type) { return SpellTable::spellIdFromItemType(type); }
    static std::uint16_t itemTypeFromSpellId(int spell) { return SpellTable::itemTypeFromSpellId(spell); }

    // The row's damage range plus 2, 4 or 8 for the caster's intelligence level 1, 2 or 3; a caster
    // that is gone adds nothing.
    int rollDamage(int spell, Item* caster) const;
    // Items that are no NPC always have enough. The avatar in armour set 7 on piece 3 pays a
    // quarter (at least 1 of a cost above 0).
    bool hasEnoughMana(Item* caster, int spell) const;
    // Takes amount (the same quarter rule) from the caster's mana, down to 0; the mana left.
    std::uint16_t spendMana(std::uint8_t amount, Item* caster) const;
    // Checks and takes the spell row's mana cost from the caster (a spell paid for without a cast,
    // such as a magic arrow); false, with nothing taken, for a caster short of mana or a number
    // without a row. The manager lends it to the humanoid combatants while it exists.
    bool payForSpell(Item* caster, int spell) const;
    bool canCastOn(int spell, Item* caster, Item* target) const;
    // The record whose mana the caster has: an NPC's own, else the shared one its item gives;
    // null for a caster that is gone.
    static NPCRecord* manaRecord(Item* caster);

    void setReadiedSpellItem(Item* item) { readiedSpellItem_ = item; }
    void clearReadiedSpellItem() { readiedSpellItem_.release(); }
    void consumeReadiedSpellItem();
    const ItemHandle& readiedSpellItem() const { return readiedSpellItem_; }

    // Whether a solid probe of the radius and height fits at the point.
    static bool isSpotFree(float x, float y, float z, float radius, float height);

    // Map change: before the old map is left, the avatar's lasting spells become snapshots and
    // end; afterwards restoreCarriedSpells(true) starts a WaitProcess that rebuilds them two
    // frames later with restoreCarriedSpells(false), on the avatar's item on the new map.
    void snapshotLastingSpells();
    void restoreCarriedSpells(bool deferred);
    // A blank spell of a class that survives a map change, or null.
    static Spell* createBlankSpell(int spell);
    std::size_t carriedCount() const { return carried_.size(); }

    // Writes the record through the save stream; false when a transfer failed.
    bool save(std::FILE* file) const;
    // Empties the list, then reads the record; false for a count above the process table's slots
    // or a short record. A record of another version is read past and leaves the list empty.
    bool load(std::FILE* file);
    // After every saved process is loaded: each entry takes its live spell's number, or -1.
    void fixLoadedEntries();

private:
    using Entry = std::list<ActiveSpellEntry>::iterator;
    Entry entryOf(const Spell* spell);
    // The spell of the entry when it is the same kind of queued spell as spell: same number and
    // caster, and for Charm the same target.
    Spell* sameKind(Entry entry, const Spell* spell, bool checkTarget);
    Spell* fail(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                int endCallbackIndex, const char* reason);

    SpellTable table_;
    std::list<ActiveSpellEntry> active_;
    std::list<SpellSnapshotNode> carried_;
    ItemHandle readiedSpellItem_;
};

// Published by the constructor; the game object deletes and re-creates it.
extern MagicManager* magicManager;
