#pragma once
// A character's record in the NPC table (record 0 is the avatar). For now it holds what the item
// behaviours, the conversations and the sound system read and change: the name, the flag word, the
// vitals, levels and skills, and the last blow it took; its item is the live item the NPC data
// manager keeps. The rest of the record follows with the NPC subsystem.

#include "core/Vector3.h"

#include <array>
#include <cstdint>
#include <string>

class Item;

class NPCRecord {
public:
    static constexpr int tableSize = 512;
    // flags
    static constexpr std::uint32_t flagInvulnerable = 0x1;
    static constexpr std::uint32_t flagDead = 0x20;
    static constexpr std::uint32_t flagSharedRecord = 0x800;
    static constexpr std::uint32_t flagScriptHeld = 0x10000000;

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
    // Level 0..3 (other values are clamped).
    void setStrength(int level);
    void setDexterity(int level);
    void setIntelligence(int level);

    bool isScriptHeld() const { return flags & flagScriptHeld; }
    void setScriptHeld() { flags |= flagScriptHeld; }
    void clearScriptHeld() { flags &= ~flagScriptHeld; }

    std::string name;
    std::uint32_t flags = 0;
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
};

extern NPCRecord npcTable[NPCRecord::tableSize];

// Record n (0..511), or null. Record 0 is the avatar's.
NPCRecord* getNpcRecord(int npc);
// Every record back to its initial state.
void resetNpcTable();
