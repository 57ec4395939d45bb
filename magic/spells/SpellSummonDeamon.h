#pragma once
// Spell 31: a daemon (NPC type 184) is called to the target point. It is made hidden and frozen at
// once; three effects play in turn (at the caster, toward the target point, onto the daemon), then
// the daemon is released and charmed to the caster with spell 17 cast without bit 0, so the charm
// lasts while the caster pays mana. The daemon stays in the world after a summoning that released
// it; one whose spell ended before (an effect that failed, its caster gone, ended from outside) is
// released and removed. The last effect is grouped under an effect id of its own, stopped when
// the process is deleted. result 0 while summoning; stage 2, 3 and 5 start the three effects.
//
// Saved layer, after the Spell record: u32 version 1, the daemon's saved handle, u32 effect id,
// 4 reserved u32.

#include "magic/Spell.h"
#include "world/ItemHandle.h"

class SpellSummonDeamon : public Spell {
public:
    static constexpr int SpellNumber = 31;
    static constexpr int ProcType = 137;
    static constexpr int DaemonType = 184;
    static constexpr std::uint32_t DaemonFlags = 0x9002; // 0x8000, hidden and solid

    SpellSummonDeamon(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellSummonDeamon();
    ~SpellSummonDeamon() override;

    static void registerClass();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    const ItemHandle& getSummonedDaemon() const { return summonedDaemon; }
    int getDaemonEffectId() const { return daemonEffectId; }

private:
    void summon();
    void freeze(bool on);
    // Takes the stage's effect, as createdItem when the next stage waits for it; false (the spell
    // ended) when none started.
    bool startEffect(Item* effect, bool waitsForIt = true);

    std::int32_t daemonEffectId = -1;
    ItemHandle summonedDaemon;
};
