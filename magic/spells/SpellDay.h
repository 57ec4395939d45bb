#pragma once
// Spell 19: a conjured sun hangs over the caster while the caster pays (120000 ms of game time
// when cast instantly). result is the phase (0 starting, 1 running). A Day queued next to another
// Day of the same caster shares that spell's sun and hands it on at its end; the last one destroys
// it.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellDay : public Spell {
public:
    static constexpr int SpellNumber = 19;
    static constexpr int ProcType = 125;

    SpellDay(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading and for the carry-over.
    SpellDay();

    static void registerClass();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void restoreState(SpellSnapshotNode& node) override;

private:
    void join();

    std::uint32_t itemCastDurationMs = 120000;
};
