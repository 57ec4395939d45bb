// Line of sight and the sphere and contact tests of combatants whose bodies stand in the physics
// world: a wall hides one body from another, a body without collision is never seen; the ground
// test, connected to the combat system's contact query, finds a body in contact at its own top.

#include <gtest/gtest.h>

#include "motion/collision/CollisionObject.h"
#include "npc/CombatSystem.h"
#include "npc/CombatSystemQueries.h"
#include "npc/Combatant.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "shell/GameContactHooks.h"
#include "tests/motion/physics/PhysicsWorldFixture.h"

namespace {

constexpr int Viewer = 3;
constexpr int Seen = 4;
constexpr float Tall = 80.0f;

class CombatantSightTest : public collisiontest::PhysicsWorldTest {
protected:
    void SetUp() override
    {
        resetNpcTable();
        PhysicsWorldTest::SetUp();
        currentItemStore = &store();
    }
    void TearDown() override
    {
        CollisionObject::setStandingOnCharacter(nullptr);
        combat.reset();
        currentItemStore = nullptr;
        PhysicsWorldTest::TearDown();
        resetNpcTable();
    }
    // The NPC's body, a tall solid box on the western land (height 1600), and a plain combatant.
    Combatant& stand(int npc, std::int32_t x, std::int32_t y, bool withBody = true)
    {
        npcTable[npc].setStrength(1);
        Item* item = box(static_cast<std::uint16_t>(npc), x, y, 1600, withBody, Tall);
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(npcs.liveItem(npc), item);
        return *combat.adoptCombatant(new Combatant(npc));
    }

    NPCDataManager npcs;
    CombatSystem combat;
};

TEST_F(CombatantSightTest, AWallHidesTheBodyAndABodyWithoutCollisionIsNeverSeen)
{
    Combatant& viewer = stand(Viewer, 600, 1000);
    stand(Seen, 600, 1200);
    EXPECT_TRUE(viewer.canSee(Seen));
    box(Rock, 600, 1100, 1600, true, Tall);
    EXPECT_FALSE(viewer.canSee(Seen)) << "the wall is met first";

    stand(5, 300, 1000, false);
    EXPECT_FALSE(viewer.canSee(5)) << "nothing stops the sweep";
    npcTable[Seen].flags |= NPCFlag::Untargetable;
    EXPECT_FALSE(viewer.canSee(Seen));
    // A body that is not solid sees everything.
    npcs.liveItem(Viewer)->setFlagWord(npcs.liveItem(Viewer)->flags() & ~Item::flagSolid);
    EXPECT_TRUE(viewer.canSee(5));
}

// Sphere tests take the height band 32 units beyond the body on both sides and compare the squared
// horizontal distance with the squared reach (or body radius) plus the radius itself.
TEST_F(CombatantSightTest, SpheresAndContactMeasureTheBodyCylinder)
{
    Combatant& a = stand(Viewer, 600, 1000);
    Combatant& b = stand(Seen, 600, 1060);
    a.reach_ = 40.0f;
    const Vector3 p = a.position();
    const struct {
        Vector3 offset;
        float radius;
        bool reach, body;
    } cases[] = {
        {{40.1f, 0, 10}, 15.0f, true, false},  // 40.1^2 < 40^2 + 15; the body radius 16 is far short
        {{40.2f, 0, 10}, 15.0f, false, false},
        {{0, 16.2f, 10}, 10.0f, true, true},   // 16.2^2 < 16^2 + 10
        {{0, 16.4f, 10}, 10.0f, true, false},
        {{0, 0, -46.0f}, 15.0f, true, true},   // 32 below the feet reaches the sphere's top
        {{0, 0, -48.0f}, 15.0f, false, false},
        {{0, 0, 64 + 32 + 16.0f}, 15.0f, false, false},
    };
    for (const auto& c : cases) {
        const Sphere s{p + c.offset, c.radius};
        EXPECT_EQ(a.isInStrikeSphere(s), c.reach) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
        EXPECT_EQ(a.isBodyInSphere(s), c.body) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }
    // Contact: within both reaches (40 + 24 here) horizontally, heights overlapping.
    b.reach_ = 24.0f;
    EXPECT_TRUE(a.isInContactWith(b));
    b.reach_ = 19.0f;
    EXPECT_FALSE(a.isInContactWith(b));
}

// The ground test of a body that another combatant touches answers the body's own top as a floor
// on a character; when the toucher is the partner the body's walk watches for, its physics object
// is marked. Apart, the ground is the ground again and the mark is cleared.
TEST_F(CombatantSightTest, AContactRaisesTheGroundTestToTheBodysTopAndMarksTheWatchedPartner)
{
    Combatant& walker = stand(Viewer, 600, 1000);
    Combatant& partner = stand(Seen, 600, 1060);
    walker.reach_ = 40.0f;
    partner.reach_ = 24.0f;
    ASSERT_TRUE(partner.isInContactWith(walker));
    auto* body = static_cast<CollisionObject*>(npcs.liveItem(Viewer)->getElement()->collisionBody);
    ASSERT_NE(body, nullptr);
    float slope = 0.0f;
    Vector3 normal;
    std::uint32_t flags = 0;
    CollisionObject::setStandingOnCharacter(nullptr); // a game run earlier in this process connected it
    const float ground = body->findFloor(slope, normal, flags);
    const std::uint32_t groundFlags = flags;
    ASSERT_LT(ground, walker.position().z + 1.0f) << "unconnected, the ground test finds the ground";

    installGameContactHooks();
    const float top = walker.position().z + walker.bodyHeight();
    const struct {
        const char* what;
        float partnerReach;
        std::int32_t watched;
        float floor;
        std::uint32_t flags;
        bool marked;
    } cases[] = {
        {"touched by the watched partner", 24.0f, Seen, top, 1, true},
        {"touched by another", 24.0f, Seen + 1, top, 1, false},
        {"nobody watched", 24.0f, -1, top, 1, false},
        {"apart", 19.0f, Seen, ground, groundFlags, false},
    };
    for (const auto& c : cases) {
        partner.reach_ = c.partnerReach;
        body->watchedType = c.watched;
        body->flags |= CollisionObject::FlagWatchedOverlap;
        EXPECT_FLOAT_EQ(body->findFloor(slope, normal, flags), c.floor) << c.what;
        EXPECT_EQ(flags, c.flags) << c.what;
        EXPECT_EQ((body->flags & CollisionObject::FlagWatchedOverlap) != 0, c.marked) << c.what;
    }

    // The check switched off, or a body nobody touches, answers clear.
    partner.reach_ = 24.0f;
    float height = 0.0f;
    combat.contactCheckEnabled = 0;
    EXPECT_TRUE(contactTopHeight(combat, Viewer, height));
    EXPECT_EQ(height, -1.0f);
    combat.contactCheckEnabled = 1;
    EXPECT_FALSE(contactTopHeight(combat, Viewer, height));
    EXPECT_FLOAT_EQ(height, top);
}

} // namespace

namespace {

// A blow's path from the attacker to the sphere's centre: stopped by a wall, by a soft item (no
// wall then), or free.
TEST_F(CombatantSightTest, TheStrikePathStopsAtWallsAndSoftItems)
{
    Combatant& attacker = stand(Viewer, 600, 1000);
    const Sphere blow{Vector3(600, 1080, 1640), 10.0f};
    bool wall = true;
    EXPECT_FALSE(combat.sweepStrikePath(attacker, blow, wall));
    EXPECT_FALSE(wall);
    Item* soft = box(1345, 600, 1050, 1600, true, Tall);
    ASSERT_NE(soft, nullptr);
    EXPECT_TRUE(combat.sweepStrikePath(attacker, blow, wall));
    EXPECT_FALSE(wall) << "type 1345 is no wall";
    box(Rock, 600, 1030, 1600, true, Tall);
    EXPECT_TRUE(combat.sweepStrikePath(attacker, blow, wall));
    EXPECT_TRUE(wall);
}

} // namespace
