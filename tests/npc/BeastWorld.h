/*
 * Lets a test run one creature's own choices with its surroundings held fixed. Recorded overrides
 * what the creature does so that it is logged, and what it senses so that it is answered from
 * public fields. A test sets those fields, calls a method of the beast and reads the logs or the
 * controller's heading. The tick and the bound controller are globals because the hooks that read
 * them capture nothing, so one fixture can be up at a time.
 */
#pragma once
// A fixture world for the beasts on the plain base: the avatar (NPC 0), a foe (NPC 21) and one
// beast (NPC 20) whose combatant of class C records the clips, walks, wanders and chases it
// starts and drives an unbound controller of type Con (cylinder radius 40). Distances, sight and
// facing are the test's; so is the tick.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "creatures/BeastCombatant.h"
#include "motion/animation/AnimRequest.h"
#include "tests/npc/CreatureWorld.h"

namespace beastworld {

inline std::uint32_t tick = 100000;
inline QOMovementCon* bound = nullptr;
constexpr int Beast = 20;
constexpr int Foe = 21;
constexpr float Radius = 40.0f;

template <typename C> struct Recorded : C {
    explicit Recorded(int npc) : C(npc) {}
    bool playClip(const AnimRequest& request, bool) override
    {
        // Logged before the answer, so a clip refused because shown is false still appears in the
        // list.
        clips.push_back(request);
        return shown;
    }
    void walkToPoint(const Vector3& point) override { walks.push_back(point); }
    bool wander(float low, float high, std::int32_t, bool) override
    {
        wanders.emplace_back(low, high);
        return true;
    }
    bool approachTarget(int, float, std::int32_t, bool, bool) override
    {
        ++approaches;
        return true;
    }
    // Picks no target itself: it holds to the one the test has set, and answers false while that
    // is -1.
    bool decideAction(bool, bool) override { return this->target != -1; }
    bool canSee(int) const override { return sees; }
    bool isFacing(int, float) const override { return facingTarget; }
    Vector3 getTargetPosition() override { return targetAt; }
    float distanceTo(int npc, bool lessReach, bool ignoreHeight) const override
    {
        const auto found = distances.find(npc);
        // An NPC without an entry is measured by the class's own method. At first only NPC 0 has
        // one, so it counts as 1000 away although it is placed 900 away.
        return found != distances.end() ? found->second : C::distanceTo(npc, lessReach, ignoreHeight);
    }
    std::vector<int> clipIds() const
    {
        std::vector<int> ids;
        for (const AnimRequest& r : clips)
            ids.push_back(r.animationId);
        return ids;
    }

    std::vector<AnimRequest> clips;
    std::vector<Vector3> walks;
    std::vector<std::pair<float, float>> wanders;
    int approaches = 0;
    bool shown = true;
    bool sees = true;
    bool facingTarget = true;
    Vector3 targetAt{5000.0f, 5000.0f, 0.0f};
    std::map<int, float> distances{{0, 1000.0f}};
};

} // namespace beastworld

template <typename C, typename Con> class BeastWorld : public NpcWorld {
protected:
    using Beast = beastworld::Recorded<C>;

    void SetUp() override
    {
        using namespace beastworld;
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(0, 2000, 3900, 0));
        ASSERT_TRUE(placeNpc(beastworld::Beast, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3400, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {0, static_cast<int>(beastworld::Beast), Foe})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        tick = 100000;
        beast::tickSource = [] { return beastworld::tick; };
        // The controller belongs to con, so it is built with registration off to stay out of the
        // table that TearDown empties; the former setting is then restored.
        const bool registering = processTable().isRegistrationEnabled();
        processTable().setRegistrationEnabled(false);
        con = std::make_unique<creatureworld::TestCon<Con>>();
        processTable().setRegistrationEnabled(registering);
        con->setCylinder(Radius, 50.0f);
        con->place(Vector3(2000.0f, 3000.0f, 0.0f));
        bound = con.get();
        QOMovementCon::setControllerLookup([](const ItemHandle& item) -> QOMovementCon* {
            return item.get() && item.get()->type() == beastworld::Beast ? bound : nullptr;
        });
        combat.adoptCombatant(new Combatant(0));
        // The combat system owns the beast; this pointer is borrowed and dies with combat.reset().
        beast = static_cast<Beast*>(combat.adoptCombatant(new Beast(beastworld::Beast)));
        combat.adoptCombatant(new Combatant(Foe));
        beast->resetCombatState();
        // Seeded last, so random draws made during the set-up cannot shift those of the test.
        seedRandom15(7);
    }
    void TearDown() override
    {
        // The lookup goes first, as it would hand out a dangling controller once con is reset.
        QOMovementCon::setControllerLookup(nullptr);
        beast::tickSource = nullptr;
        beastworld::bound = nullptr;
        processTable().killAll();
        combat.reset();
        con.reset();
        NpcWorld::TearDown();
    }
    // The turn (degrees, -180..180) from the controller's heading to the way to the point, and
    // the way's length.
    float turnTo(const Vector3& goal) const
    {
        const Vector3 at = con->getPositionRef();
        // Yaw 0 looks along +y and grows towards -x: from yaw 0, a goal straight along +x gives
        // -90.
        float degrees = (std::atan2(-(goal.x - at.x), goal.y - at.y) - con->getYaw()) * 180.0f / 3.14159265f;
        while (degrees > 180.0f)
            degrees -= 360.0f;
        while (degrees <= -180.0f)
            degrees += 360.0f;
        return degrees;
    }
    // Measured on the ground plane; a difference in height is ignored.
    float lengthTo(const Vector3& goal) const
    {
        const Vector3 at = con->getPositionRef();
        return std::hypot(goal.x - at.x, goal.y - at.y);
    }
    // The target yaw's turn from the present yaw (degrees, -180..180).
    float targetTurn() const
    {
        // Brought into range by whole turns: from yaw 170 to a target of -170 the difference is
        // -340, which becomes 20.
        float degrees = (con->getTargetYaw() - con->getYaw()) * 180.0f / 3.14159265f;
        while (degrees > 180.0f)
            degrees -= 360.0f;
        while (degrees <= -180.0f)
            degrees += 360.0f;
        return degrees;
    }

    CombatSystem combat;
    std::unique_ptr<creatureworld::TestCon<Con>> con;
    Beast* beast = nullptr;
};
