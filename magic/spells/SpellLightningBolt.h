#pragma once
// Spell 10: a bolt from the caster's hand to the target, released at the cast animation's contact
// (or its end without one, or at once when cast instantly or by a caster that does not animate);
// the damage lands on the run after: straight into an NPC's record, as a small blast elsewhere.
// result is the phase: 0 being cast, 1 released.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellLightningBolt : public Spell {
public:
    static constexpr int SpellNumber = 10;
    static constexpr int ProcType = 116;
    static constexpr std::uint32_t DamageBits = 0x410;
    static constexpr int BlastRadius = 75;

    SpellLightningBolt(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellLightningBolt();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

private:
    void release();
    void strike();
};
