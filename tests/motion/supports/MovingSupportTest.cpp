// Moving supports: riders seated and refused, carried by a platform's move and turn, a blocked
// move putting everything back, vanished platforms and riders, and the save block.

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "tests/support/NullMovementBody.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/collision/SweepFlags.h"
#include "scene/MeshBuffer.h"
#include "motion/supports/MovingSupport.h"
#include "tests/motion/supports/SupportWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Sets a crate just above a platform that has a moving support, then checks who may ride, where a
// rider ends up after the platform moves, and what survives a refused move, a destroyed item or a
// save and load. Riders are seated by addRider, by coming to rest on the platform, or by updateAll
// following a stored link. The supports live in one list shared by the static calls, so a load or
// an update can change which of them exist.
class MovingSupportTest : public SupportWorld {
protected:
    static constexpr std::uint16_t Platform = PlainA;
    static constexpr std::uint16_t Crate = PlainB;
    static constexpr std::uint16_t Refused = 1330;

    void SetUp() override
    {
        SupportWorld::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // This alters the type's shared entry, so TearDown has to put the type's own number back.
        Type::get(Refused)->baseType = 88;
        platform = box(Platform, 1000, 1000, 0, Vector3(-50, -50, 0), Vector3(50, 50, 10));
        crate = box(Crate, 1020, 1000, 11, Vector3(-10, -10, 0), Vector3(10, 10, 20));
        ASSERT_TRUE(platform.get() && crate.get());
        // Constructing the support is enough to enlist it with MovingSupport; the test keeps a
        // plain pointer and never deletes it.
        support = new MovingSupport(platform.get());
    }

    void TearDown() override
    {
        Type::get(Refused)->baseType = Refused;
        SupportWorld::TearDown();
    }

    static WorldPoint at(const ItemHandle& item) { return item.get()->getWorldPosition(); }

    ItemHandle platform, crate;
    MovingSupport* support = nullptr;
};

void expectAt(const WorldPoint& p, std::int32_t x, std::int32_t y, std::int32_t z, const char* what)
{
    EXPECT_EQ(p.x, x) << what;
    EXPECT_EQ(p.y, y) << what;
    EXPECT_EQ(p.z, z) << what;
}

TEST_F(MovingSupportTest, RidersAreSeatedOnceAndRefusedByBaseType)
{
    EXPECT_EQ(MovingSupport::findBySupport(platform.get()), support);
    EXPECT_TRUE(MovingSupport::addRider(platform.get(), crate.get()));
    EXPECT_FALSE(MovingSupport::addRider(platform.get(), crate.get())) << "already riding";
    EXPECT_EQ(support->riders().size(), 1u);
    EXPECT_EQ(MovingSupport::findCarrying(crate.get()), support);
    ItemHandle refused(box(Refused, 980, 1000, 11, Vector3(-5, -5, 0), Vector3(5, 5, 5)));
    EXPECT_FALSE(MovingSupport::addRider(platform.get(), refused.get()));
    EXPECT_FALSE(MovingSupport::addRider(crate.get(), refused.get())) << "no support there";
    EXPECT_EQ(MovingSupport::removeRider(platform.get(), crate.get()), 1);
    EXPECT_EQ(MovingSupport::findCarrying(crate.get()), nullptr);
    EXPECT_EQ(MovingSupport::removeRider(crate.get(), platform.get()), 0);
}

TEST_F(MovingSupportTest, AMoveCarriesRidersAndTurnsThemWithThePlatform)
{
    ASSERT_TRUE(MovingSupport::addRider(platform.get(), crate.get()));
    // A quarter turn and 100 units east: the rider's offset (20, 0) turns to (0, 20). It is lifted
    // by 2 for the move and let down again where it fits, keeping its place on the platform.
    Quaternion turn;
    turn.setRotationZ(1.5707964f);
    ASSERT_TRUE(support->moveTo(WorldPoint(1100, 1000, 0), turn));
    expectAt(at(platform), 1100, 1000, 0, "platform");
    expectAt(at(crate), 1100, 1020, 11, "rider");
    EXPECT_NEAR(crate.get()->getOrientation().getRotationZ(), 1.5707964f, 0.01f);
    for (int z = 10; z <= 50; z += 10)
        ASSERT_TRUE(support->moveTo(WorldPoint(1100, 1000, z), turn));
    // 50 + 11 = 61; if the lift of 2 were kept on each of the five upward moves, the rider would
    // stand at 71.
    EXPECT_EQ(at(crate).z, 61) << "no climbing with every upward move";

    // Down by 10 (lifted for the move, let down after) and down by 11 (not lifted): it keeps its
    // place either way.
    ASSERT_TRUE(support->moveTo(WorldPoint(1100, 1000, 40), turn));
    EXPECT_EQ(at(crate).z, 51);
    ASSERT_TRUE(support->moveToForced(WorldPoint(1100, 1000, 29), turn));
    EXPECT_EQ(at(crate).z, 40);
}

TEST_F(MovingSupportTest, ABlockedMoveLeavesEverythingWhereItWas)
{
    ASSERT_TRUE(MovingSupport::addRider(platform.get(), crate.get()));
    // The wall fills x 1180 to 1220. Moved to 1180 the platform would reach 1230 and run into it;
    // moved to 1050 it ends at 1100, and the crate, then at 1070, ends at 1080.
    ItemHandle wall(box(1331, 1200, 1000, 0, Vector3(-20, -200, 0), Vector3(20, 200, 200)));
    ASSERT_FALSE(wall.isNull());
    const Quaternion still = platform.get()->getOrientation();
    EXPECT_FALSE(support->moveTo(WorldPoint(1180, 1000, 0), still));
    expectAt(at(platform), 1000, 1000, 0, "platform");
    expectAt(at(crate), 1020, 1000, 11, "rider");
    EXPECT_TRUE(support->moveTo(WorldPoint(1050, 1000, 0), still)) << "clear of the wall";
}

TEST_F(MovingSupportTest, VanishedPlatformsAndRidersGoAtTheNextFrame)
{
    ASSERT_TRUE(MovingSupport::addRider(platform.get(), crate.get()));
    // The rider goes before its platform, so the first update has to drop a rider from a support
    // that stays.
    crate.destroy();
    MovingSupport::updateAll(33.0f);
    EXPECT_TRUE(support->riders().empty());
    platform.destroy();
    MovingSupport::updateAll(33.0f);
    EXPECT_TRUE(MovingSupport::all().empty());
}

TEST_F(MovingSupportTest, TheSaveBlockRoundTripsAndRefusesUnknownTypes)
{
    ASSERT_TRUE(MovingSupport::addRider(platform.get(), crate.get()));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_TRUE(MovingSupport::saveAll());
    const long end = std::ftell(file);
    std::rewind(file);
    std::vector<std::string> log;
    // A lambda without captures cannot reach log, so it goes through this static pointer; the hook
    // is cleared at the end because log dies with the test.
    static std::vector<std::string>* sink;
    sink = &log;
    MovingSupport::setLogHook([](const char* text) { sink->push_back(text); });
    ASSERT_TRUE(MovingSupport::loadAll());
    // Loading must use up exactly the bytes saved, or whatever follows the block in a save would
    // be read from the wrong place.
    EXPECT_EQ(std::ftell(file), end);
    ASSERT_EQ(MovingSupport::all().size(), 1u);
    // Loading replaces the supports in the list, so from here on the test uses this one and not
    // the fixture's pointer.
    MovingSupport* loaded = MovingSupport::all().front();
    EXPECT_EQ(loaded->platform().get(), platform.get());
    ASSERT_EQ(loaded->riders().size(), 1u);
    EXPECT_EQ(loaded->riders().front().item.get(), crate.get());
    // The hook was set after the save, so this is what loading says: a plain MovingSupport draws
    // the warning and is loaded all the same.
    EXPECT_EQ(log, std::vector<std::string>{"Warning: undefined moving support type"});

    // Type 9 names no support: the load fails and the supports already there stay.
    std::rewind(file);
    SaveStream::writeU32(1);
    SaveStream::writeU32(0);
    SaveStream::writeU32(1);
    SaveStream::writeI32(9);
    std::rewind(file);
    EXPECT_FALSE(MovingSupport::loadAll());
    EXPECT_EQ(log.back(), "Error loading game");
    EXPECT_EQ(MovingSupport::all().size(), 1u);
    std::rewind(file);
    SaveStream::writeU32(2);
    std::rewind(file);
    EXPECT_FALSE(MovingSupport::loadAll());
    MovingSupport::setLogHook(nullptr);
    std::fclose(file);
}

} // namespace

namespace {

TEST_F(MovingSupportTest, ADroppedItemRidesWhereItRestsAndItsRideLinkSeatsItAgain)
{
    platform.get()->setTag(5);
    // Its x range, 980 to 1000, misses the crate's 1010 to 1030, so it falls onto the platform,
    // whose top at 10 is 50 units below it.
    ItemHandle dropped(box(Crate, 990, 990, 60, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
    ASSERT_TRUE(dropped.get());
    dropped.get()->setVelocity(Vector3(0, 0, -10), Vector3());
    // At most 200 steps of 0.05 s, ten seconds in all. No addRider call is made here: the seat
    // comes out of the physics step.
    for (int frame = 0; frame < 200 && !support->findRider(dropped.get()); ++frame)
        physics->step(0.05f);
    ASSERT_NE(support->findRider(dropped.get()), nullptr) << "at rest on the platform it rides";
    const int base = Type::get(Platform)->baseType;
    // The link holds the platform's base type in the upper 16 bits and its tag, 5, in the lower.
    EXPECT_EQ(dropped.get()->getProperty(79), (base << 16) | 5);

    // Shown again with its link, it is seated at the next update.
    ASSERT_EQ(MovingSupport::removeRider(platform.get(), dropped.get()), 1);
    store().announceEntered(dropped.get());
    // The announcement alone does not seat the item; that waits for updateAll.
    EXPECT_EQ(support->findRider(dropped.get()), nullptr);
    MovingSupport::updateAll(25.0f);
    EXPECT_NE(support->findRider(dropped.get()), nullptr);
}

// Kept at namespace scope so that the lookup, a lambda without captures, can reach the test's
// controller.
QOMovementCon* lookedUp = nullptr;

TEST_F(MovingSupportTest, ACharacterFarBelowAPlatformsWalkableSurfaceIsPutOnIt)
{
    initProcessTable();
    processTable().setRegistrationEnabled(false);
    ItemHandle tower(box(Platform, 2000, 2000, 0, Vector3(-50, -50, 0), Vector3(50, 50, 200)));
    new MovingSupport(tower.get());
    // The first triangle with a top corner first becomes the walkable one.
    MeshBuffer& mesh = *meshes.back();
    for (int t = 0; t < mesh.triangleCount(); ++t)
        if (mesh.cornerPosition(t, 0).z == 200.0f) {
            const std::uint32_t passable = CollisionTriangleFlags::Passable;
            std::memcpy(mesh.getTriangle(t) + MeshBuffer::TriangleFlags, &passable, sizeof passable);
            break;
        }
    // The person spans x 2070 to 2090, 20 units beyond the tower's edge at 2050, and its base is
    // 200 below the tower's top.
    ItemHandle person(box(40, 2080, 2000, 0, Vector3(-10, -10, 0), Vector3(10, 10, 60)));
    person.get()->setFlags(person.get()->flags() & ~Item::flagSolid);
    NullCollisionBody body(MovingSupport::collisionOf(person.get()));
    QOMovementCon controller;
    ASSERT_TRUE(controller.setItem(&body));
    lookedUp = &controller;
    QOMovementCon::setControllerLookup([](const ItemHandle&) { return lookedUp; });
    ASSERT_TRUE(MovingSupport::addRider(tower.get(), person.get()));
    QOMovementCon::setControllerLookup(nullptr);
    EXPECT_TRUE(controller.onSupport());
    // Seating has shifted the person 80 units to the tower's own x and raised it from 0 to 180.
    EXPECT_NEAR(controller.getPositionRef().x, 2000.0f, 0.5f);
    EXPECT_NEAR(controller.getPositionRef().y, 2000.0f, 0.5f);
    EXPECT_NEAR(controller.getPositionRef().z, 180.0f, 0.5f);
    EXPECT_EQ(tower.get()->getProperty(MovingSupport::chunkCrossingProperty), 1);
    MovingSupport::destroyAll();
    // A fresh table keeps the registration switched off above from carrying over into later tests.
    initProcessTable();
}

} // namespace
