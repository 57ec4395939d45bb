#pragma once
// A fixture world for the roaming creature families: the avatar (NPC 0) with a plain combatant and
// one creature whose combatant of type C drives an unbound controller of type Con, which the test
// places, grounds and lets fall. The testClock is the test's.

#include <cstdint>
#include <memory>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "creatures/RoamingCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"

namespace creatureworld {

inline std::uint32_t testClock = 100000;
inline QOMovementCon* bound = nullptr;
constexpr int Creature = 20;

inline float signedDegrees(float radians)
{
    float degrees = radians * 180.0f / 3.14159265358979f;
    return degrees > 90.0f ? degrees - 360.0f : degrees;
}

// The controller under test, with its position, ground and falls set from outside.
template <typename Base> struct TestCon : Base {
    void place(const Vector3& p) { this->cylinderPos_ = this->meshPos_ = p; }
    void setGround(float height, float water)
    {
        this->ground_.height = height;
        this->ground_.water = water;
    }
    bool teleport(const Vector3& p, float, float, bool) override
    {
        place(p);
        ++teleports;
        return true;
    }
    // A drop far below starts the fall.
    void checkGround() override
    {
        if (dropBelow)
            this->travelType_ = QOMovementCon::FALL;
    }
    bool moveTo(const Vector3& point, std::int32_t animation, std::int32_t run, bool queue) override
    {
        ++moves;
        return Base::moveTo(point, animation, run, queue);
    }
    float yawRate() const { return this->yawRate_; }
    float pitchRate() const { return this->pitchRate_; }
    int teleports = 0;
    int moves = 0;
    bool dropBelow = false;
};

} // namespace creatureworld

template <typename C, typename Con> class CreatureWorld : public NpcWorld {
protected:
    void SetUp() override
    {
        using namespace creatureworld;
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(0, 2000, 3010, 0));
        ASSERT_TRUE(placeNpc(Creature, 2000, 3000, 0));
        npcs->onMapLoaded(*map);
        ASSERT_TRUE(Item::isLive(getNpcItem(0)));
        for (int npc : {0, Creature})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        RoamingCombatant::tickCount = [] { return testClock; };
        const bool registering = processTable().isRegistrationEnabled();
        processTable().setRegistrationEnabled(false);
        con = std::make_unique<creatureworld::TestCon<Con>>();
        processTable().setRegistrationEnabled(registering);
        bound = con.get();
        QOMovementCon::setControllerLookup([](const ItemHandle& item) -> QOMovementCon* {
            return item.get() && item.get()->type() == Creature ? bound : nullptr;
        });
        avatar = combat.adoptCombatant(new Combatant(0));
        creature = static_cast<C*>(combat.adoptCombatant(new C(Creature)));
        if constexpr (requires(C& c) { c.initHome(); })
            creature->initHome();
        con->place(Vector3(2000.0f, 3000.0f, 300.0f));
        seedRandom15(7);
    }
    void TearDown() override
    {
        QOMovementCon::setControllerLookup(nullptr);
        RoamingCombatant::tickCount = nullptr;
        creatureworld::bound = nullptr;
        combat.reset();
        con.reset();
        NpcWorld::TearDown();
    }
    // Where the avatar's body stands.
    static Vector3 avatarAt()
    {
        const WorldPoint p = getNpcItem(0)->getWorldPosition();
        return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    // A fresh creature's state time has run out: its first step picks a state and draws a new
    // state time. The test's clock stands still after it, so later steps keep the state unless
    // their own rules change it.
    void startStateTime()
        requires requires(C& c) { c.stateDeadline; }
    {
        creature->combatStep(16);
        ASSERT_GT(creature->stateDeadline, creatureworld::testClock);
    }
    // A step with the state's time still to run, so only the step's own rules change the state.
    void step()
        requires requires(C& c) { c.stateDeadline; }
    {
        ASSERT_GT(creature->stateDeadline, creatureworld::testClock) << "start the state time first";
        creature->combatStep(16);
    }

    CombatSystem combat;
    std::unique_ptr<creatureworld::TestCon<Con>> con;
    Combatant* avatar = nullptr;
    C* creature = nullptr;
};
