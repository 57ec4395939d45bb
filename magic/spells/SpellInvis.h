#pragma once
// Spell 26: the caster fades out and an NPC caster's record takes the invisible flag (0x200)
// while the caster pays (past 45000 ms of game time when cast instantly, as "ItemInvis"); at the
// end it fades back in and the flag clears. Invisibilities of one caster form a group: only the
// one alone of its kind fades the caster out or back in, and one that joins starts running at
// once. Carried over a map change: the snapshot ends it without the reappearing, the restore
// fades the caster out again at once. result is the phase (0 casting, 1 invisible).
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellInvis : public Spell {
public:
    static constexpr int SpellNumber = 26;
    static constexpr int ProcType = 132;
    static constexpr std::uint32_t InvisibleFlag = 0x200;
    static constexpr std::uint32_t ItemCastDurationMs = 45000;

    SpellInvis(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading and for the carry-over.
    SpellInvis();

    static void registerClass();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode& node) override;
    void restoreState(SpellSnapshotNode& node) override;

private:
    void name();
    bool alone();
    void setInvisible(bool on);

    bool applied = true;
};
