#pragma once
// Spell 28: after its cast effect a bubble shows on the caster while the avatar swims, and is
// taken away whenever the avatar leaves the water; only swimming time counts toward its length
// (60000 ms when cast instantly) or is paid in mana. Carried over a map change. result is the phase
// (0 casting, 1 active); stage 2 waits for the cast effect, 3 is active.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellManaBreath : public Spell {
public:
    static constexpr int SpellNumber = 28;
    static constexpr int ProcType = 134;
    static constexpr std::uint32_t ItemCastDurationMs = 60000;

    // Whether the avatar swims: by default its movement controller's travel type is SWIM; tests
    // put their own in place (null restores the default).
    using SwimTest = bool (*)();
    static void setSwimTest(SwimTest test);

    SpellManaBreath(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading and for the carry-over.
    SpellManaBreath();

    static void registerClass();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void restoreState(SpellSnapshotNode& node) override;
};
