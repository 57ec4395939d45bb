/*
 * Recreates a saved activity from its numeric process type. The table pairs each number with a
 * function that takes no arguments and returns a new process on the heap. Leaf classes are
 * default-constructed and bring their own type constant, while the plain numbers share
 * MasterActivity, which is told its number at construction. A type without a row has no maker
 * here.
 */
#include "npc/ActivityMakers.h"

#include "npc/ActivityBase.h"
#include "npc/ActivityCoordinator.h"
#include "npc/ActivityFurniture.h"
#include "npc/ActivityGestures.h"
#include "npc/ActivityWalkers.h"
#include "npc/MasterActivity.h"

#include <array>

namespace activitymakers {

// The number is a template argument because make is a plain function pointer without parameters:
// makeMaster<24> and makeMaster<27> are two functions, each with its number built in.
template <int ProcType>
Process* makeMaster()
{
    return new MasterActivity(ProcType);
}

// Uses the constructor without an NPC. In ActivityWalkToMarker, for instance, the one with an NPC
// would search for a marker and flag it as taken, which has no place before a load.
template <class Leaf>
Process* makeLeaf()
{
    return new Leaf;
}

// The array takes its length from the list, so a new row needs no count.
const std::array makers = {
    ActivityMaker{ActivityBase::type, []() -> Process* { return new ActivityBase; }},
    ActivityMaker{ActivityCoordinator::type, []() -> Process* { return new ActivityCoordinator; }},
    ActivityMaker{ActivityWander::type, makeLeaf<ActivityWander>},
    ActivityMaker{ActivityLoiter::type, makeLeaf<ActivityLoiter>},
    ActivityMaker{ActivityPatrol::type, makeLeaf<ActivityPatrol>},
    ActivityMaker{ActivityPace::type, makeLeaf<ActivityPace>},
    ActivityMaker{ActivityPausingPatrol::type, makeLeaf<ActivityPausingPatrol>},
    ActivityMaker{ActivityWalkToMarker::type, makeLeaf<ActivityWalkToMarker>},
    ActivityMaker{ActivityShipPatrol::type, makeLeaf<ActivityShipPatrol>},
    ActivityMaker{ActivityRandomGestures::type, makeLeaf<ActivityRandomGestures>},
    ActivityMaker{ActivityListener::type, makeLeaf<ActivityListener>},
    ActivityMaker{ActivityPray::type, makeLeaf<ActivityPray>},
    ActivityMaker{ActivityGesture::type, makeLeaf<ActivityGesture>},
    ActivityMaker{ActivityTurnToFace::type, makeLeaf<ActivityTurnToFace>},
    ActivityMaker{ActivityCreatureIdle::type, makeLeaf<ActivityCreatureIdle>},
    ActivityMaker{ActivityBeg::type, makeLeaf<ActivityBeg>},
    ActivityMaker{ActivityLeanOnWall::type, makeLeaf<ActivityLeanOnWall>},
    ActivityMaker{ActivityHammerAtAnvil::type, makeLeaf<ActivityHammerAtAnvil>},
    ActivityMaker{ActivityReadBook::type, makeLeaf<ActivityReadBook>},
    ActivityMaker{ActivityTouchGetPut::type, makeLeaf<ActivityTouchGetPut>},
    ActivityMaker{ActivitySitInChair::type, makeLeaf<ActivitySitInChair>},
    ActivityMaker{ActivitySleepInBed::type, makeLeaf<ActivitySleepInBed>},
    ActivityMaker{ActivityDrink::type, makeLeaf<ActivityDrink>},
    ActivityMaker{24, makeMaster<24>},
    ActivityMaker{27, makeMaster<27>},
    ActivityMaker{28, makeMaster<28>},
    ActivityMaker{29, makeMaster<29>},
    ActivityMaker{30, makeMaster<30>},
    ActivityMaker{31, makeMaster<31>},
    ActivityMaker{32, makeMaster<32>},
    ActivityMaker{34, makeMaster<34>},
    ActivityMaker{36, makeMaster<36>},
    ActivityMaker{75, makeMaster<75>},
    ActivityMaker{78, makeMaster<78>},
    ActivityMaker{99, makeMaster<99>},
    ActivityMaker{157, makeMaster<157>},
    ActivityMaker{159, makeMaster<159>},
    ActivityMaker{160, makeMaster<160>},
    ActivityMaker{179, makeMaster<179>},
    ActivityMaker{180, makeMaster<180>},
    ActivityMaker{187, makeMaster<187>},
    ActivityMaker{188, makeMaster<188>},
    ActivityMaker{189, makeMaster<189>},
    ActivityMaker{190, makeMaster<190>},
    ActivityMaker{196, makeMaster<196>},
    ActivityMaker{198, makeMaster<198>},
};

} // namespace activitymakers

// The span points at the static table, so it stays valid for the whole run and is not freed.
std::span<const ActivityMaker> activityMakers()
{
    return activitymakers::makers;
}
