#pragma once
// Spell 21: an undead creature rises at the target's place, hidden and frozen while the summoning
// effect plays, then moves and is charmed to the caster for 15000 ms (spell 17 cast instantly).
// The creature's type is castFlags >> 16, or 203 or 206 by chance when that is 0. It stays in the
// world after a summoning that released it; one whose spell ended before (from outside, or its
// caster gone) is removed. result stays 0; stage 2 summons, 3 waits for the cast animation, 4
// releases.
//
// Saved layer, after the Spell record: u32 version 1, the creature's saved handle, 4 reserved u32.

#include "magic/Spell.h"
#include "world/ItemHandle.h"

class SpellSummonUndead : public Spell {
public:
    static constexpr int SpellNumber = 21;
    static constexpr int ProcType = 127;
    static constexpr int Skeleton = 203;
    static constexpr int Zombie = 206;
    static constexpr std::uint32_t CreatureFlags = 0x1002; // solid and hidden

    SpellSummonUndead(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellSummonUndead();

    static void registerClass();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    const ItemHandle& getSummonedCreature() const { return summonedCreature; }
    // The creature a cast spell raised: none unless the process is a summoning holding one.
    static ItemHandle summonedBy(Process* spell);

private:
    void summon();
    void freeze(bool on);

    ItemHandle summonedCreature;
};
