#pragma once
// Spell 6: the shimmer goes from the caster to an item, which is used on the caster's behalf on
// the run after (an NPC is left alone).
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellTelekinesis : public Spell {
public:
    static constexpr int SpellNumber = 6;
    static constexpr int ProcType = 112;

    SpellTelekinesis(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellTelekinesis();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}
};
