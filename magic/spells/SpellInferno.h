#pragma once
// Spell 35: a ring of fire spreads from the caster, four fireballs follow at random combat targets
// of the caster, one every 1000 to 2999 ms of game time (a turn without targets passes at once),
// and a second ring ends it. Each ring is watched by a FireRingWatcher that burns what it reaches
// with this spell's hit effect and damage. result 0 while casting (stage 2 to 5), 1 for the
// fireball turns (stage 2, 3) and the second ring (stage 5).
//
// Saved layer, after the Spell record: u32 version 1, i32 fireballCount, i32 fireballTimer,
// i32 spare, 4 reserved u32.

#include "magic/Spell.h"

class SpellInferno : public Spell {
public:
    static constexpr int SpellNumber = 35;
    static constexpr int ProcType = 141;
    static constexpr int Turns = 4;

    SpellInferno(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellInferno();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    int getFireballCount() const { return fireballCount; }

    static void registerClass();

private:
    // Starts a ring with its watcher; false (the spell ended) when no ring started.
    bool startRing(Item* casterItem);
    void fireballTurn(Item* casterItem);

    std::int32_t fireballTimer = 0;
    std::int32_t spare = 0;
    std::int32_t fireballCount = 0;
};
