#pragma once
// Spell 18: while the caster pays (45000 ms of game time when cast instantly) a glow stays on the
// caster and every hidden, fully transparent, untagged item in the square reaching 1024 each way
// from the caster fades into view while the caster stays near it. result is the phase (0 starting,
// 1 running). All reveals share one effect id, stopped when the last sight of the caster ends. An
// item gets a new reveal only while none of this spell's is running on it.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32. The reveal id and the
// running reveals are not saved: a loaded sight starts a fresh id.

#include "magic/Spell.h"
#include "world/ItemHandle.h"

#include <vector>

class SpellEtherealSight : public Spell {
public:
    static constexpr int SpellNumber = 18;
    static constexpr int ProcType = 124;
    static constexpr std::int32_t ScanHalfSize = 1024;
    static constexpr std::int32_t HiddenTransparency = 255;

    SpellEtherealSight(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading and for the carry-over.
    SpellEtherealSight();

    static void registerClass();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode& node) override;
    void restoreState(SpellSnapshotNode& node) override;

    int getRevealEffectId() const { return revealEffectId; }
    std::size_t revealCount() const { return reveals.size(); }

private:
    void scan(Item* casterItem);
    bool revealRunsOn(const Item* item) const;

    struct Reveal {
        ItemHandle item;
        ItemHandle watch; // the item of the reveal's main particle
    };

    bool stopRevealAtOnce = false;
    std::uint32_t itemCastDurationMs = 45000;
    std::int32_t revealEffectId = -1;
    std::vector<Reveal> reveals;
    std::vector<Item*> found;
};
