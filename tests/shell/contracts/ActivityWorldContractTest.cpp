// What NPC activities, schedules and highways rely on of their world (which maps are loaded, the
// current map, the folded distance, a combat hold reaching the combatant), run against the activity
// tests' stand-in and the game's own over map 0, a loaded map and one not loaded.

#include <memory>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "npc/ActivityWorld.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCDataManager.h"
#include "shell/GameActivityWorld.h"
#include "tests/support/Contract.h"
#include "tests/support/NpcWorldBase.h"
#include "tests/support/StandInActivityWorld.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMapTable.h"
#include "world/Type.h"

namespace activityworldcontract {

// The subject and the promises share these numbers. NPC 40 is the one placed on the map and given
// a combatant, so Guard + 1 (41) can serve as the NPC without one.
constexpr int Loaded = 5;
constexpr int Unloaded = 6;
constexpr int Guard = 40;

// Puts one side's ActivityWorld in the global slot over a real loaded map with one live NPC. The
// constructor leaves early when the types or the NPC can't be set up, so ready stays false unless
// every step succeeded; the destructor undoes the globals either way.
struct ActivityWorldSubject {
    explicit ActivityWorldSubject(contract::Side on) : side(on), world_(Loaded, Unloaded)
    {
        // Both globals must be kept before either installer runs, as the destructor puts these
        // values back.
        saved_ = ActivityWorld::get();
        savedMaps_ = gameMapTable;
        testsupport::writeTypesFile(world_.folder.file("types.dat"), testsupport::selfBasedTypes(1000));
        if (!Type::init(world_.folder.file("types.dat")))
            return;
        world_.openWorld();
        npcs_ = std::make_unique<NPCDataManager>();
        if (!world_.placeNpc(Guard, 2000, 3000, 0))
            return;
        npcs_->onMapLoaded(*world_.map);
        // The table belongs to world_, so the global pointer would dangle if it were not restored
        // before world_ goes.
        gameMapTable = world_.maps.get();
        if (side == contract::Side::StandIn)
            testsupport::StandInActivityWorld::install(Loaded);
        else
            installGameActivityWorld();
        ready = npcs_->liveItem(Guard) != nullptr;
    }
    ~ActivityWorldSubject()
    {
        // Members are destroyed only after this body, so combat and npcs_ are reset by hand here
        // while the map and the types they were built on still exist. The types go last.
        ActivityWorld::get() = saved_;
        gameMapTable = savedMaps_;
        combat.reset();
        killAllProcesses();
        npcs_.reset();
        resetNpcTable();
        world_.closeWorld();
        Type::shutdown();
    }
    ActivityWorldSubject(const ActivityWorldSubject&) = delete;
    ActivityWorldSubject& operator=(const ActivityWorldSubject&) = delete;

    static ActivityWorld& world() { return ActivityWorld::get(); }

    contract::Side side;
    bool ready = false;

private:
    NpcWorldBase world_;
    std::unique_ptr<NPCDataManager> npcs_;
    ActivityWorld saved_;
    GameMapTable* savedMaps_ = nullptr;

public:
    CombatSystem combat;
};

std::unique_ptr<ActivityWorldSubject> makeSubject(contract::Side side)
{
    auto subject = std::make_unique<ActivityWorldSubject>(side);
    // The move is needed because a conditional expression would otherwise try to copy the
    // unique_ptr. When null is returned, the half-built subject is destroyed here and the globals
    // are restored.
    return subject->ready ? std::move(subject) : nullptr;
}

void theCurrentMapIsAnsweredAndLoaded(ActivityWorldSubject& s)
{
    ActivityWorld& world = s.world();
    EXPECT_EQ(world.map(), Loaded);
    ASSERT_NE(world.isMapLoaded, nullptr);
    EXPECT_TRUE(world.isMapLoaded(Loaded));
}

void mapZeroWhichHoldsWhatNpcsCarryIsLoaded(ActivityWorldSubject& s)
{
    ASSERT_NE(s.world().isMapLoaded, nullptr);
    EXPECT_TRUE(s.world().isMapLoaded(0));
}

void aMapNotInMemoryOrNoMapAtAllIsNotLoaded(ActivityWorldSubject& s)
{
    ASSERT_NE(s.world().isMapLoaded, nullptr);
    // Three ways of not being loaded: map 6, which exists but is not in memory, a negative number,
    // and mapCount, which is past the last map.
    for (int number : {Unloaded, -1, GameMapTable::mapCount})
        EXPECT_FALSE(s.world().isMapLoaded(number)) << "map " << number;
}

void theDeltaOnAFlatMapIsTheSecondPointLessTheFirst(ActivityWorldSubject& s)
{
    const Vector3 a(2000.0f, 3000.0f, 10.0f), b(2500.0f, 2800.0f, 40.0f);
    // With these points the answer is (500, -200, 30): direction and height both count. Small
    // whole floats subtract exactly, so plain equality holds.
    EXPECT_EQ(s.world().delta(a, b), b - a);
}

void aCombatHoldEngagesTheNpcsCombatant(ActivityWorldSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in cannot: it notes the hold for the activity tests; no combat system is behind it";
    Combatant* guard = s.combat.adoptCombatant(new Combatant(Guard));
    ASSERT_NE(guard, nullptr);
    // Starting from 0 makes the 1 below proof that the hold itself reached this combatant.
    ASSERT_EQ(guard->engaged, 0);
    ASSERT_NE(s.world().engageCombatant, nullptr);
    s.world().engageCombatant(Guard, 0);
    EXPECT_EQ(guard->engaged, 1);
    s.world().engageCombatant(Guard + 1, 1); // an NPC without a combatant: nothing to engage
}

// A promise runs only if it is listed here; the same table serves both sides.
const contract::Promise<ActivityWorldSubject> promises[] = {
    {"TheCurrentMapIsAnsweredAndLoaded", &theCurrentMapIsAnsweredAndLoaded},
    {"MapZeroWhichHoldsWhatNpcsCarryIsLoaded", &mapZeroWhichHoldsWhatNpcsCarryIsLoaded},
    {"AMapNotInMemoryOrNoMapAtAllIsNotLoaded", &aMapNotInMemoryOrNoMapAtAllIsNotLoaded},
    {"TheDeltaOnAFlatMapIsTheSecondPointLessTheFirst", &theDeltaOnAFlatMapIsTheSecondPointLessTheFirst},
    {"ACombatHoldEngagesTheNpcsCombatant", &aCombatHoldEngagesTheNpcsCombatant},
};

} // namespace activityworldcontract

namespace activityworldcontract {
CONTRACT_CASES(ActivityWorldContract, ActivityWorldSubject, promises, makeSubject);
} // namespace activityworldcontract
