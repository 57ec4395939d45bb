#pragma once
// Shoots the missiles of a trap or eye: finds the launch point and the aim, makes the missile
// items, flies them with item movers and, when the first lands, hurts what lies around it (by
// kind), removes the missiles and may leave an ExplosionProcess.
//
// The fire word: bits 0-2, 3-5 and 6-8 the x, y and z steps of a free shot (0 to 3, 4 to 7 meaning
// -1 to -4); 0x200 aimed (at a target); 0x400 with 0x200 the avatar, without it along the
// launcher's facing; bits 11-15 the missile kind.
//
// Saved record, after the Process record: u32 version 2, u32 launcher row, i32 fireWord,
// i32 searchTag, u32 missile1 row, u32 missile2 row, i32 explode, i32 map, i32 state,
// i32 searchType, i32 missileTag, 4 u32 zeros.

#include "core/Process.h"
#include "world/ItemHandle.h"

class Item;

class FireMissleProcess : public Process {
public:
    static constexpr int type = 21;
    static constexpr std::uint32_t recordVersion = 2;

    FireMissleProcess();
    FireMissleProcess(Item* launcher, int fireWord, int searchTag, int searchType, int missileTag);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    int fireWord() const { return fireWord_; }
    int state() const { return state_; }
    const ItemHandle& missile1() const { return missile1_; }
    const ItemHandle& missile2() const { return missile2_; }

private:
    void fire();
    void land();

    ItemHandle launcher_;
    std::int32_t fireWord_ = 0;
    std::int32_t searchTag_ = 0;
    std::int32_t searchType_ = 0;
    std::int32_t missileTag_ = 0;
    ItemHandle missile1_;
    ItemHandle missile2_;
    std::int32_t explode_ = 0;
    std::int32_t map_ = -1;
    std::int32_t state_ = 0;
};

// Starts a FireMissleProcess on the current map.
void fireMissile(int fireWord, Item* launcher, int searchTag, int searchType, int missileTag);
// The nearest item within 2048 units with the tag (0: the launcher's own) whose type, or whose
// type's base, matches that of the type; null when none.
Item* findMissileTarget(Item* launcher, int tag, int type);
