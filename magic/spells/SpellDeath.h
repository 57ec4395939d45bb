#pragma once
// Spell 25: the life of a weak NPC is drained. The target is frozen while two effects play; from
// 2500 to 4000 ms after the second starts the target loses up to 100 hit points and the caster
// three quarters of its maximum, frame by frame; a target that cannot survive shrinks away and
// takes a final blow at 4000 ms. The spell ends once 10000 ms have passed and the effect is over.
// result is the phase (0 casting, 1 draining), stage 2 or 3 within it. The target's freeze is
// released at 4000 ms, or when the spell ends before (from outside, or its caster gone); a target
// gone during the drain moves the spell on to its finish.
//
// Saved layer, after the Spell record: u32 version 1, u16 casterCost, u8 lethal, f32 drainEndMs,
// f32 targetScale, f32 finishMs, f32 drainStartMs, u16 drainAmount, 4 reserved u32. A record whose
// drainEndMs is not above drainStartMs is refused.

#include "magic/Spell.h"

class SpellDeath : public Spell {
public:
    static constexpr int SpellNumber = 25;
    static constexpr int ProcType = 131;
    static constexpr std::uint32_t DamageBits = 0x100;
    static constexpr int DeathDamageType = 8;
    static constexpr int MostDrained = 100;
    static constexpr int ImmuneBaseType = 130;

    SpellDeath(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellDeath();

    // An NPC with a combatant, not invulnerable, of a base maximum below 100 hit points and not of
    // base type 130.
    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    int getDrainAmount() const { return drainAmount; }
    int getCasterCost() const { return casterCost; }
    bool isLethal() const { return lethal != 0; }

private:
    void freezeTarget(bool on);
    void drain(Item* casterItem, Item* targetItem, float t, std::uint32_t step);

    float drainStartMs = 2500.0f;
    float drainEndMs = 4000.0f;
    float finishMs = 10000.0f;
    float targetScale = 1.0f;
    std::uint16_t drainAmount = 0;
    std::uint16_t casterCost = 0;
    std::uint8_t lethal = 0;
    bool frozen = false;
};
