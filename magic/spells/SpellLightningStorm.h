#pragma once
// Spell 34: a storm cloud over the target point. While the cloud lasts (150 particle ticks) a bolt
// strikes every 1000 to 4999 ms of game time at one of the three nearest of the caster's combat
// targets within 512 of the cloud (castFlags bit 0 adds the avatar), followed by area damage where
// it stood when the bolt ends; with none near, a bolt strikes the ground within 384 of the cloud at
// a temporary spell target marker, removed when that bolt ends. result 0 while casting, 1 while
// the storm lasts; stage 2 waits for the next bolt, 3 while a bolt at a target is in flight.
//
// Saved layer, after the Spell record: u32 version 1, the bolt item's and the bolt target's saved
// handles, i32 boltTimer, 4 reserved u32.

#include "magic/Spell.h"
#include "world/ItemHandle.h"

class SpellLightningStorm : public Spell {
public:
    static constexpr int SpellNumber = 34;
    static constexpr int ProcType = 140;
    static constexpr float Reach = 512.0f;
    static constexpr int StormTicks = 150;

    SpellLightningStorm(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellLightningStorm();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    // The nearest three candidates within Reach of the cloud, nearest first; how many live ones
    // lead the list (0 when the cloud is gone).
    int findBoltTargets(ItemHandle out[3]);

    int getBoltTimer() const { return boltTimer; }
    const ItemHandle& getBoltTarget() const { return boltTarget; }

    static void registerClass();

private:
    void throwBolt(Item* cloud);
    void boltAtGround(Item* cloud);
    void removeGroundMarker();

    std::int32_t boltTimer = 0;
    ItemHandle boltTarget;
    ItemHandle boltItem;
    // The temporary marker of the ground bolt and that bolt's item; not saved.
    ItemHandle groundMarker;
    ItemHandle groundBolt;
};
