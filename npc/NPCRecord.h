#pragma once
// The state record of one NPC. For now it keeps the vitals, levels, skills and flag word that the
// item behaviours read and change, and the last blow it took; the rest of the record follows with
// the NPC subsystem.

#include "core/Vector3.h"

#include <array>
#include <cstdint>

class NPCRecord {
public:
    static constexpr int tableSize = 512;
    // flags
    static constexpr std::uint32_t flagInvulnerable = 0x1;
    static constexpr std::uint32_t flagDead = 0x20;
    static constexpr std::uint32_t flagScriptHeld = 0x10000000;

    struct Blow {
        int amount = 0;
        Vector3 source;
        int kind = 0;
        std::uint32_t damageBits = 0;
        int attacker = -1;
    };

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

    int index = 0;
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

// Record n (0..511), or null. Record 0 is the avatar's.
NPCRecord* getNpcRecord(int npc);
// Every record back to its initial state.
void resetNpcTable();
