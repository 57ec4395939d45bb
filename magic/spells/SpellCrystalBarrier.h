#pragma once
// Spell 9: a barrier of crystals raised at a target marker. result is the phase (0 being cast, 1
// the barrier up), stage 2 or 3 within it. Cast instantly (castFlags bit 0) the conjuring is
// skipped and the barrier stands for ever unless bit 3 is also set; the cast animation's contact
// or end brings a standing barrier down.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellCrystalBarrier : public Spell {
public:
    static constexpr int SpellNumber = 9;
    static constexpr int ProcType = 115;
    static constexpr int CrystalType = 4879;
    // The barrier's lifetime in particle ticks.
    static constexpr int BarrierTicks = 450;
    static constexpr int ForeverTicks = 999999999;

    SpellCrystalBarrier(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellCrystalBarrier();

    // A target marker not within 160 of a crystal nor in an NPC's way (the first crystal or NPC
    // within 80 decides).
    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}
};
