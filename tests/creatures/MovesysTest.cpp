// A character's movement controller made for its shown item: kept in the item's fast-area entry,
// bound to the item through its body, refused (with the log's reason) without an entry or for a
// movement type that has no controller, and ended when asked. The body answers from the item, its
// NPC record and its fast-area cell: the home a stuck character goes back to, the name its
// controller takes, items that are never cached in, and whether its cell's physics is active.

#include "creatures/Movesys.h"

#include "creatures/HumanoidMoveCon.h"
#include "motion/movement/MovementCon.h"

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"
#include "core/MeshSource.h"
#include "core/ProcessTable.h"
#include "motion/movement/ItemMovementBody.h"
#include "motion/movement/QOMovementCon.h"
#include "tests/motion/movement/MovementFixture.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace movesystest {

// Each mesh is 64 bytes and each read succeeds without touching the buffer, so no mesh files are
// needed. The model's shape comes from build instead.
class FakeSource : public MeshSource {
public:
    std::int32_t entrySize(int) override { return 64; }
    std::int32_t loadSize(int) override { return 64; }
    bool readMesh(int, void*, std::int32_t) override { return true; }
};

// Every appearance: a model standing on its origin with a cylinder 12 wide and 100 tall.
Element* build(int)
{
    auto* element = new Element;
    element->cylinderRadius = 12.0f;
    element->cylinderHeight = 100.0f;
    return element;
}

// The fixture keeps a live FastArea around one camera target, because createMovesys stores its
// result in an item's fast-area entry. Items placed near that target get an entry, while an item
// far from it stands in the store without one.
class MovesysTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap}, SizeTiles);
        // A fatal assertion inside buildWorld returns only from buildWorld, so SetUp has to stop
        // itself here before it uses maps that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        initProcessTable();
        // The source and the builder are set before the two loaders start, so that a loader finds
        // both from its first request.
        BackgroundLoader::setMeshSource(&source);
        BackgroundLoader::setElementBuilder(build);
        ASSERT_TRUE(BackgroundLoader::startMeshLoader(64 * 1024, 1000));
        ASSERT_TRUE(BackgroundLoader::startInstanceLoader(1000));
        area = std::make_unique<FastArea>();
        view.setCameraMode(0);
        view.setCameraTarget(8704.0f, 8704.0f, 0.0f);
        // The area is brought up around (8704, 8704) before any item exists. An item placed later
        // at (8650, 8650), 54 units off on each axis, is then shown as soon as it is placed, which
        // the first test asserts.
        area->update(&view, maps[FirstMap].get(), false, true);
        // The sink captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        previousSink = setLogSink([this](const char* text) { log.emplace_back(text); });
    }

    void TearDown() override
    {
        setLogSink(previousSink);
        // The Elements go first: each ends its animation controller.
        area.reset();
        // Killing the processes also removes controllers that a test left running, and the table
        // is then set up afresh so that nothing carries over into the next test.
        killAllProcesses();
        initProcessTable();
        // The loaders stop before their builder and source are taken away, the reverse of SetUp.
        // The source is a member of this fixture and must not be reachable once the fixture is
        // gone.
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
        BackgroundLoader::setElementBuilder(nullptr);
        BackgroundLoader::setMeshSource(nullptr);
        tearDownWorld();
    }

    // The result of createItem only tells whether the item was made; the pointer handed on is the
    // one placeItem returns. A failure of either step gives null, so callers assert on the result
    // before using it.
    Item* place(std::int32_t x, std::int32_t y)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        return store.createItem(PlainA, 7, x, y, 0, Item::flagSolid) ? store.placeItem(x, y, 0, nullptr) : nullptr;
    }

    // Looks for the text anywhere in a line, so whatever else the log puts around the reason does
    // not matter.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    FakeSource source;
    WorldView view;
    std::unique_ptr<FastArea> area;
    std::vector<std::string> log;
    LogSink previousSink;
};

// Follows the ownership chain: the entry points to a MovementCon holder, the holder keeps both the
// item and the QOMovementCon, and movementControllerOf must reach that same controller from the
// item alone.
TEST_F(MovesysTest, AShownItemGetsItsBoundControllerOnceAndLosesItWhenEnded)
{
    Item* item = place(8650, 8650);
    ASSERT_NE(item, nullptr);
    // Being shown is the precondition for everything below, so a failure here points at the
    // fixture and not at createMovesys.
    ASSERT_TRUE(item->flags() & Item::flagShown);
    QOMovementCon* controller = createMovesys(0, item);
    ASSERT_NE(controller, nullptr);
    FastAreaEntry* entry = maps[FirstMap]->itemStore()->getFastAreaEntry(item);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->controller, nullptr);
    // The static_cast is not checked at run time; the name comparison on the next line is what
    // shows that the entry really keeps the holder and not the movement controller itself.
    auto* holder = static_cast<MovementCon*>(entry->controller);
    EXPECT_STREQ(holder->getName(), "MovementCon");
    EXPECT_EQ(holder->item.get(), item);
    EXPECT_EQ(holder->controller(), controller);
    EXPECT_EQ(movementControllerOf(item), controller);
    EXPECT_EQ(controller->getItemRef().get(), item);
    EXPECT_EQ(controller->getModel(), entry->element);
    ASSERT_NE(entry->element, nullptr);
    EXPECT_NE(entry->element->animController, nullptr) << "the model has no animation controller";
    float radius = 0.0f, height = 0.0f;
    controller->getCylinder(radius, height);
    // Type 0 is two-footed: its own cylinder replaces the model's.
    EXPECT_FLOAT_EQ(radius, 20.0f);
    // The model was built 12 wide and 100 tall, so 20 and 128 can only come from the controller.
    EXPECT_FLOAT_EQ(height, 128.0f);
    // Its walking and standing animations are chosen, and a second call answers the same controller.
    EXPECT_EQ(controller->travelAnimation(QOMovementCon::WALK, QOMovementCon::FORWARD), 174);
    // A repeated call must not stack a second controller on the entry; it hands back the one
    // already bound.
    EXPECT_EQ(createMovesys(0, item), controller);

    // Both pointers are read again after this call, so ending a controller has to mark the
    // processes as terminated and leave their memory for later. Freeing them at once would break
    // the checks below.
    destroyMovementCon(item);
    EXPECT_EQ(entry->controller, nullptr);
    EXPECT_TRUE(holder->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(controller->hasFlag(Process::FlagTerminated)) << "the holder ends its controller first";
}

// Each pass makes a new item, binds one type to it and ends that controller before the next pass.
// Only the radius of the cylinder is compared here.
TEST_F(MovesysTest, EachMovementTypeGetsItsOwnControllerNameProcTypeAndCylinder)
{
    struct Case {
        int type;
        const char* name;
        std::int32_t procType;
        float radius;
    };
    // The procType cannot be worked out from the type number: type 8 gives 86, type 5 gives 88 and
    // type 4 gives 84. A new type therefore needs its own row with both values.
    for (const Case c : {Case{0, "HumanoidMoveCon", 85, 20.0f}, Case{8, "NPCMovementController", 86, 20.0f},
                         Case{22, "GargoyleQueenSittingController", 167, 45.0f},
                         Case{25, "CrustyMovementController", 172, 76.0f},
                         Case{28, "CreeperPlantGrowingController", 175, 85.0f},
                         Case{29, "GargoyleWingedMovementController", 176, 45.0f},
                         Case{33, "ChestMimicMovementController", 185, 30.0f},
                         Case{2, "GoatMovementController", 89, 35.0f}, Case{4, "GiantRatMovementController", 84, 40.0f},
                         Case{5, "SmallRatMovementController", 88, 5.0f}, Case{16, "BlorpleMovementController", 156, 10.0f},
                         Case{36, "SwanMovementController", 200, 35.0f}, Case{37, "ChickenMovementController", 201, 15.0f},
                         Case{30, "GazerMovementController", 177, 40.0f},
                         Case{31, "DaemonMovementController", 183, 20.0f},
                         Case{34, "MagicDartMovementController", 186, 15.0f}}) {
        Item* item = place(8650, 8650);
        ASSERT_NE(item, nullptr);
        QOMovementCon* controller = createMovesys(c.type, item);
        ASSERT_NE(controller, nullptr) << c.type;
        EXPECT_STREQ(controller->getName(), c.name);
        EXPECT_EQ(controller->getProcType(), c.procType);
        // Starting from zero makes the check fail if getCylinder leaves its outputs alone, since
        // no row expects a radius of zero.
        float radius = 0.0f, height = 0.0f;
        controller->getCylinder(radius, height);
        EXPECT_FLOAT_EQ(radius, c.radius) << c.type;
        destroyMovementCon(item);
    }
}

// The beasts' types get their own controllers, bound with their cylinders.
TEST_F(MovesysTest, TheWolfZombieAndSpiderTypesGetTheirOwnControllers)
{
    struct Case {
        int type;
        const char* name;
        std::int32_t procType;
        float radius, height;
    };
    for (const Case c : {Case{7, "WolfMovementController", 90, 35.0f, 50.0f},
                         Case{15, "ZombieMovementController", 211, 20.0f, 128.0f},
                         Case{17, "SpiderMovementController", 155, 60.0f, 60.0f}}) {
        Item* item = place(8650, 8650);
        ASSERT_NE(item, nullptr);
        QOMovementCon* controller = createMovesys(c.type, item);
        ASSERT_NE(controller, nullptr) << c.type;
        EXPECT_STREQ(controller->getName(), c.name);
        // movesysClassName answers from the type number alone and must agree with the name the
        // created controller reports.
        EXPECT_STREQ(movesysClassName(c.type), c.name);
        EXPECT_EQ(controller->getProcType(), c.procType);
        float radius = 0.0f, height = 0.0f;
        controller->getCylinder(radius, height);
        EXPECT_FLOAT_EQ(radius, c.radius) << c.type;
        EXPECT_FLOAT_EQ(height, c.height) << c.type;
        destroyMovementCon(item);
    }
}

// The fire-footed stride reaches two-footed controllers only; a body without one is left alone.
TEST_F(MovesysTest, FireFootingReachesTheTwoFootedControllersOfAnItem)
{
    // The expected flag serves twice: as the answer of setItemFireFooted and as whether the item's
    // controller is a HumanoidMoveCon. Types 2 and 14 have a controller that is not one, and -1
    // stands for an item with no controller at all.
    const struct {
        int type;  // -1: no controller
        bool twoFooted;
    } cases[] = {{0, true}, {8, true}, {20, true}, {1, true}, {2, false}, {14, false}, {-1, false}};
    for (const auto& c : cases) {
        Item* item = place(8650, 8650);
        ASSERT_NE(item, nullptr);
        // Type -1 would be refused by createMovesys and fail the assertion, so that row skips the
        // call and keeps its item bare.
        if (c.type >= 0) {
            ASSERT_NE(createMovesys(c.type, item), nullptr) << c.type;
        }
        EXPECT_EQ(setItemFireFooted(item, true), c.twoFooted) << c.type;
        // A dynamic_cast of a null pointer gives null, so the row without a controller passes
        // through the same check as the rows with another kind of controller.
        auto* humanoid = dynamic_cast<HumanoidMoveCon*>(movementControllerOf(item));
        ASSERT_EQ(humanoid != nullptr, c.twoFooted) << c.type;
        if (humanoid) {
            EXPECT_TRUE(humanoid->fireFooted()) << c.type;
            EXPECT_TRUE(setItemFireFooted(item, false));
            EXPECT_FALSE(humanoid->fireFooted()) << c.type;
        }
        // This also runs for the row that never had a controller, so ending nothing has to be
        // harmless.
        destroyMovementCon(item);
    }
    EXPECT_FALSE(setItemFireFooted(nullptr, true));
}

TEST_F(MovesysTest, NoEntryOrNoControllerForTheTypeIsRefusedWithItsReason)
{
    // The first row uses a type that works elsewhere, so only the missing entry can refuse it. The
    // others stand in view and fail on their type: -1 has a message of its own, while -2 and 38
    // share the one for unknown types.
    const struct {
        int type;
        bool inView;
        const char* reason;
    } cases[] = {
        {0, false, "No fast area data to create movesys"},
        {-1, true, "Movesys set to NONE - tsk, tsk"},
        {38, true, "Movesys specified doesn't exist."},
        {-2, true, "Movesys specified doesn't exist."},
    };
    for (const auto& c : cases) {
        // Without this, the reason logged for an earlier row could satisfy a later one; the last
        // two rows expect the same text.
        log.clear();
        // The point (30, 30) lies 8674 units from the camera target on each axis. Placing there
        // still succeeds, but the item gets no fast-area entry.
        Item* item = c.inView ? place(8660, 8660) : place(30, 30);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(createMovesys(c.type, item), nullptr) << c.type;
        EXPECT_TRUE(logged(c.reason)) << c.type;
        EXPECT_EQ(movementControllerOf(item), nullptr) << c.type;
    }
}

TEST_F(MovesysTest, LoiteringTypesGiveTheNpcLoiterSoundsAndItemType269NeverHasThem)
{
    // The array is static because the lambda below captures nothing and can reach only storage of
    // that kind. An NPC number outside the table answers null instead of reading past its end.
    static std::array<std::array<std::uint8_t, NpcRecords::recordSize>, NpcRecords::count> records{};
    NpcRecords::setSources([](int npc) { return npc >= 0 && npc < NpcRecords::count ? records[npc].data() : nullptr; },
                           nullptr);
    constexpr std::uint32_t loiterSounds = 0x100;
    // Starting values are chosen to show both directions. NPC 5 goes from 0x1 to 0x101, so its
    // other bit survives; NPC 269 goes from 0x100 to 0, so the bit is actively removed and not
    // merely left unset.
    const struct {
        std::uint16_t npc;
        int movementType;
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {
        {5, 8, 0x1, 0x1 | loiterSounds},    // an NPC controller loiters
        {6, 31, 0, loiterSounds},           // so does the daemon
        {7, 2, 0x1, 0x1},                   // a goat does not
        {269, 0, loiterSounds, 0},          // never this body, whatever it walks with
    };
    std::int32_t x = 8600;
    for (const auto& c : cases) {
        // The flags must be in the record before createMovesys runs, because making the controller
        // is what changes them.
        NpcRecords::setSecondFlags(c.npc, c.before);
        MapItemStore& store = *maps[FirstMap]->itemStore();
        // Each body stands 20 further along x, from 8620 to 8680, so no two share a spot.
        x += 20;
        Item* item = store.createItem(c.npc, 7, x, 8600, 0, Item::flagSolid) ? store.placeItem(x, 8600, 0, nullptr) : nullptr;
        ASSERT_NE(item, nullptr) << c.npc;
        ASSERT_NE(createMovesys(c.movementType, item), nullptr) << c.npc;
        EXPECT_EQ(NpcRecords::secondFlags(c.npc), c.after) << c.npc;
    }
    // The sources belong to NpcRecords as a whole, not to this test, so they are cleared for the
    // tests that follow.
    NpcRecords::setSources(nullptr, nullptr);
}

// NPC records of the test's own: NPC 5 is "Dara", whose record puts her at (8300, 8300) (the store
// keeps a record's place with its NPC's item as it moves).
class NpcBodyTest : public MovesysTest {
protected:
    static constexpr std::uint16_t Dara = 5;

    void SetUp() override
    {
        MovesysTest::SetUp();
        // The records are shared by all tests of this class, so what an earlier test wrote is
        // wiped before the name goes in.
        records = {};
        // Five bytes are copied: the four letters and the terminating zero.
        std::memcpy(records[Dara].data() + 4, "Dara", 5);
        NpcRecords::setSources([](int npc) { return npc >= 0 && npc < NpcRecords::count ? records[npc].data() : nullptr; },
                               nullptr);
    }

    void TearDown() override
    {
        NpcRecords::setSources(nullptr, nullptr);
        MovesysTest::TearDown();
    }

    // Placing the body records its place; the record is then set 300 off in x and y, as a record
    // saved before the body was moved would be.
    Item* placeNpc(std::int32_t x, std::int32_t y)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        Item* item = store.createItem(Dara, 7, x, y, 0, Item::flagSolid) ? store.placeItem(x, y, 0, nullptr) : nullptr;
        const std::int32_t recorded[2] = {8300, 8300};
        // This has to follow placeItem, which writes the body's own place into the record and
        // would overwrite these two values.
        std::memcpy(records[Dara].data() + 92, recorded, sizeof recorded);
        return item;
    }

    // The physics of every cell around the view's target is made active.
    void activateCells() { ASSERT_EQ(area->activateCells(7168.0f, 7168.0f, 10239.0f, 10239.0f, false), 1); }

    static inline std::array<std::array<std::uint8_t, NpcRecords::recordSize>, NpcRecords::count> records{};
};

TEST_F(NpcBodyTest, ACharacterStuckInsideSomethingGoesBackToItsHomeWhenItIsNear)
{
    activateCells();
    MapItemStore& store = *maps[FirstMap]->itemStore();
    // The body starts at (8600, 8600). The record's place is 300 off on both axes, about 424
    // across the ground, or about 520 with the 300 of depth added. Homes at that distance and at
    // 600 are accepted and one at 1200 is refused, so the limit lies between the last two.
    const struct {
        const char* what;
        std::int32_t homeX, homeY;  // properties 70 and 71; -1: none kept
        bool placedHome;
        Vector3 home;
    } cases[] = {
        {"a kept home 600 away", 9200, 8600, true, Vector3(9200, 8600, 0)},
        {"no home kept: the record's place, 500 away", -1, -1, true, Vector3(8300, 8300, 0)},
        {"a kept home 1200 away", 9800, 8600, false, Vector3(9800, 8600, 0)},
    };
    for (const auto& c : cases) {
        Item* item = placeNpc(8600, 8600);
        ASSERT_NE(item, nullptr) << c.what;
        // With -1 in both properties no home is kept, and the place in the NPC's record is used
        // instead.
        store.setProperty(item, 70, c.homeX);
        store.setProperty(item, 71, c.homeY);
        QOMovementCon* controller = createMovesys(8, item);
        ASSERT_NE(controller, nullptr) << c.what;
        // A walker only (the test world's water stands high over its ground), sunk 300 into the
        // ground: the floor lies more than a step above the body.
        controller->setAbilities(controller->abilities() & ~(QOMovementCon::TreadWater | QOMovementCon::Swim));
        controller->setPosition(Vector3(8600.0f, 8600.0f, -300.0f), true, false);
        // The ground check is called directly, so the return home is seen without running frames
        // or needing a clock.
        controller->checkGround();
        const Vector3 at = controller->getPositionRef();
        if (c.placedHome) {
            EXPECT_NEAR(at.x, c.home.x, 1.0f) << c.what;
            EXPECT_NEAR(at.y, c.home.y, 1.0f) << c.what;
        } else {
            // A refused home leaves the body around where it was. The 200 allows for a small
            // shift, while the refused home is 1200 away and could not pass.
            EXPECT_NEAR(at.x, 8600.0f, 200.0f) << c.what;
            EXPECT_NEAR(at.y, 8600.0f, 200.0f) << c.what;
        }
        destroyMovementCon(item);
        // The item goes after its controller, and the next row then places Dara on an empty spot.
        store.destroyItem(item, true);
    }
}

// Type 8 reports NPCMovementController when it is bound to a plain item; a body whose NPC record
// holds a name replaces that with the NPC's own.
TEST_F(NpcBodyTest, TheControllerIsNamedAfterItsNpc)
{
    Item* item = placeNpc(8600, 8600);
    ASSERT_NE(item, nullptr);
    QOMovementCon* controller = createMovesys(8, item);
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(controller->getName(), "QOMovementCon(Dara)");
}

// cacheIn answers true for both items, so its result cannot tell them apart. Only the position
// shows whether the move took place: (8600, 8600) is kept by the spanning item, (8900, 8700)
// reached by the other.
TEST_F(NpcBodyTest, AnItemThatSpansCellsIsNeverCachedIn)
{
    activateCells();
    for (const bool spans : {true, false}) {
        Item* item = place(8600, 8600);
        ASSERT_NE(item, nullptr);
        QOMovementCon* controller = createMovesys(0, item);
        ASSERT_NE(controller, nullptr);
        // The flag is set after the controller was made, so it has to be read when cacheIn is
        // called and not remembered from the binding.
        if (spans)
            item->setFlags(item->flags() | Item::flagSpansCells);
        EXPECT_TRUE(controller->cacheIn(Vector3(8900.0f, 8700.0f, 0.0f), 0.0f, false)) << spans;
        const Vector3 at = controller->getPositionRef();
        EXPECT_EQ(at.x, spans ? 8600.0f : 8900.0f) << spans;
        EXPECT_EQ(at.y, spans ? 8600.0f : 8700.0f) << spans;
        item->setFlags(item->flags() & ~Item::flagSpansCells);
        destroyMovementCon(item);
    }
}

// The same command and the same step of the clock are tried twice, with activateCells as the only
// difference between them.
TEST_F(NpcBodyTest, AControllerRunsOnlyInACellWhosePhysicsIsActive)
{
    movetest::tickNow = 1000;
    QOMovementCon::setTickSource(&movetest::injectedTick);
    Item* item = place(8600, 8600);
    ASSERT_NE(item, nullptr);
    QOMovementCon* controller = createMovesys(0, item);
    ASSERT_NE(controller, nullptr);
    // A second body made on the same item asks about its cell directly, without going through the
    // controller under test.
    const ItemMovementBody body(item);
    // This only queues the command. The queue count then shows whether run did any work: it stays
    // at 1 while the controller is held back and falls to 0 once it runs.
    ASSERT_TRUE(controller->moveForward(-1, 0));
    EXPECT_TRUE(body.inFastArea());
    EXPECT_FALSE(body.inActiveCells()) << "the cell is loaded, its physics not active";
    movetest::tickNow += 33;
    controller->run();
    EXPECT_EQ(controller->queuedCount(), 1) << "the command waits: the controller did not run";
    EXPECT_FALSE(body.inActiveCells()) << "a controller that does not run wakes no cell";
    activateCells();
    EXPECT_TRUE(body.inActiveCells());
    movetest::tickNow += 33;
    controller->run();
    EXPECT_EQ(controller->queuedCount(), 0) << "the controller ran and took its command";
    // The tick source is shared by all controllers, so the injected clock is removed before
    // another test relies on it.
    QOMovementCon::setTickSource(nullptr);
}

// A restored controller is found by its procType; the animation controller (98) and other
// processes of the item are passed over.
TEST(MovesysProcTypes, OnlyMovementControllerProcTypesAreSearched)
{
    const std::vector<int> searched = {82, 97, 102, 155, 156, 164, 166, 168, 170, 178, 183, 186, 199, 201, 211};
    const std::vector<int> passed = {0, 81, 98, 101, 103, 154, 157, 163, 165, 169, 179, 182, 187, 198, 202, 210, 212};
    for (int procType : searched)
        EXPECT_TRUE(isMovementControllerProcType(procType)) << procType;
    for (int procType : passed)
        EXPECT_FALSE(isMovementControllerProcType(procType)) << procType;
}

} // namespace movesystest
