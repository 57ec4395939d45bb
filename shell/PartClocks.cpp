/*
 * Keeps one replaceable millisecond clock and spreads it to the classes that hold a clock of their
 * own. set stores the source here and passes it on, and now reads the stored one, so both follow
 * the same time.
 */
#include "shell/PartClocks.h"

#include "creatures/BeastSupport.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/humanoid/GoblinCombatant.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "npc/AvatarTorch.h"
#include "npc/CombatSystem.h"
#include "npc/ContinuousBloodSpurt.h"
#include "platform/win/Time.h"
#include "scene/DrawClock.h"
#include "scene/ItemDisturbance.h"
#include "usecode/Torch.h"

namespace partclocks {

namespace {

std::uint32_t platformTicks()
{
    return static_cast<std::uint32_t>(win::getTickCount());
}

// Starts as a real function and is replaced only by set, which swaps null for the platform's
// count; now can therefore call it untested.
Source current = platformTicks;

} // namespace

void set(Source source)
{
    current = source ? source : platformTicks;
    // The parts get source as it came, null included, and not current. A new part with its own
    // clock has to be added to this list, or a scripted run will not reach it.
    QOAnimCon::setTickSource(source);
    QOMovementCon::setTickSource(source);
    RoamingCombatant::tickCount = source;
    MonsterCombatant::tickCount = source;
    GoblinCombatant::tickCount = source;
    LicheCombatant::tickCount = source;
    beast::tickSource = source;
    AvatarTorch::tickCount = source;
    CombatSystem::tickCount = source;
    ContinuousBloodSpurt::tickCount = source;
    CameraEffectHooks::get().now = source;
    NewFloatingLanthorn::setTickSource(source);
    Torch::setClock(source);
    DrawClock::setTickSource(source);
    ItemDisturbance::setClock(source);
}

std::uint32_t now()
{
    return current();
}

} // namespace partclocks
