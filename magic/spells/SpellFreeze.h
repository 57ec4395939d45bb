#pragma once
// Spell 20: the target is encased in ice while the freeze effect plays; an NPC target's combatant
// is frozen meanwhile, then released and dealt the spell's damage (damage bits 0x80). result is
// the phase (0 starting, 1 running), stage 2 or 3 within it. A spell ended before the effect is
// over (from outside, or its caster gone) releases the combatant it froze.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class Combatant;

class SpellFreeze : public Spell {
public:
    static constexpr int SpellNumber = 20;
    static constexpr int ProcType = 126;
    static constexpr std::uint32_t DamageBits = 0x80;
    // A caster of this base type reports its end at its clip's event 234, not at its contact (233).
    static constexpr int LateReportBaseType = 46;
    static constexpr int ContactEvent = 233;
    static constexpr int ReportEvent = 234;

    SpellFreeze(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellFreeze();

    static void registerClass();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

private:
    Combatant* targetCombatant() const;
    bool casterReportsLate() const;
    void release(Combatant* combatant);

    bool frozen = false; // this spell froze the target's combatant and has not released it
};
