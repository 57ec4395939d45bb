/*
 * Keeps a controller on a single forward walk and turns its footfalls into camera tremors and
 * sound. The walk set is static, so setDefaultTravelAnimations writes this brute's idle into it
 * right before handing it over. selectAnimation lets the base choose the clip and then replaces
 * the stride figures for the walk.
 */
#include "creatures/humanoid/BruteMoveCon.h"

#include "core/SaveFields.h"
#include "creatures/HumanoidHooks.h"
#include "world/Item.h"
#include "world/NpcRecords.h"

#include <cmath>

using namespace savefields;

std::int32_t BruteMoveCon::walkSet[Movements] = {DefaultIdle, WalkAnimation, -1, -1, -1, -1, -1,
                                                 -1,          -1,            WalkAnimation, -1, -1, 0};

BruteMoveCon::BruteMoveCon()
{
    procType = ProcType;
    setName("BruteMoveCon");
    const HumanoidHooks& hooks = HumanoidHooks::get();
    // Without the lookup hook this is -1, which footstep treats as no sound.
    movementSound_ = hooks.findSoundCategory ? hooks.findSoundCategory("Movement") : -1;
    setTravelAnimations(walkSet, WALK);
}

int BruteMoveCon::save(std::FILE* file)
{
    return writeInt(file, SaveVersion) && writeInt(file, idleOverride_) ? HumanoidMoveCon::save(file) : 0;
}

// The layer's own fields come before the base record, as in save(). Only this exact version is
// accepted, and 0 means failure.
int BruteMoveCon::load(std::FILE* file)
{
    std::int32_t version = 0;
    std::int32_t idle = 0;
    if (!readInt(file, version) || version != SaveVersion || !readInt(file, idle))
        return 0;
    idleOverride_ = idle;
    return HumanoidMoveCon::load(file);
}

bool BruteMoveCon::moveBackward(std::int32_t, std::int32_t)
{
    return false;
}

bool BruteMoveCon::moveLeft(std::int32_t, std::int32_t)
{
    return false;
}

bool BruteMoveCon::moveRight(std::int32_t, std::int32_t)
{
    return false;
}

void BruteMoveCon::setDefaultTravelAnimations()
{
    // An override of -1 means none, so the default idle is used.
    walkSet[IDLE] = idleOverride_ == -1 ? DefaultIdle : idleOverride_;
    setTravelAnimations(walkSet, WALK);
}

void BruteMoveCon::setIdleOverride(std::int32_t idle)
{
    idleOverride_ = idle;
    setDefaultTravelAnimations();
}

int BruteMoveCon::tremorSteps(float distance)
{
    // The cast drops the fraction: 750 units give 10 - 2.5 = 7.5, so 7 steps. Past 2700 units the
    // value falls below 1 and no tremor starts.
    return static_cast<int>(10.0f - distance / TremorFalloff);
}

void BruteMoveCon::footstep(std::int32_t, std::int32_t)
{
    const HumanoidHooks& hooks = HumanoidHooks::get();
    const Item* own = item_.get();
    const Item* avatar = NpcRecords::worldItem(0);
    if (own && avatar && hooks.startTremor) {
        const WorldPoint a = avatar->getWorldPosition();
        const WorldPoint b = own->getWorldPosition();
        const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y),
                    dz = static_cast<float>(a.z - b.z);
        // Beyond 3000 units the count would turn negative: no tremor reaches that far.
        if (const int steps = tremorSteps(std::sqrt(dx * dx + dy * dy + dz * dz)); steps > 0)
            hooks.startTremor(0.0f, 0.75f, steps);
    }
    // Independent of the tremor, so the step is heard even when the player is too far away to be
    // shaken or has no world item.
    if (own && movementSound_ >= 0 && hooks.playCategorySound)
        hooks.playCategorySound(item_, movementSound_);
}

void BruteMoveCon::selectAnimation(std::int32_t animation)
{
    // Must run first, because it settles pendingAnim_, which the test below reads. The speed is
    // refreshed last so it follows the new stride: at scale 1.5 that is 48 units per half second.
    HumanoidMoveCon::selectAnimation(animation);
    if (pendingAnim_ == WalkAnimation) {
        strideDist_ = WalkStride * scale_;
        stridePeriod_ = WalkPeriod;
        animStart_ = WalkStart;
    }
    updateSpeed();
}
