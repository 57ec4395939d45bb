// The two-footed controllers: cylinders and tolerances by travel type, stance walk sets and their
// strides, footsteps with wading and footprints (soft ground, blood, fire), burning liquid, the
// pitched body's pivot, the NPC walks by sex, and both save records.

#include "creatures/HumanoidHooks.h"
#include "creatures/HumanoidMoveCon.h"
#include "creatures/NPCMovementController.h"

#include "core/ProcessTable.h"
#include "creatures/FootstepSound.h"
#include "scene/Element.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/StandInHumanoidHooks.h"
#include "tests/world/FastAreaWorld.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace humanoidmovecontest {

// Runs the walking controllers by hand on a stub body and compares their parameters, animations,
// footprints, damage and saved bytes with fixed values. Footsteps go to a fake player that logs
// the surface asked for, while footprints, sliding sounds and damage are collected in lists owned
// by the test hooks. The main fixture replaces the clock, the footstep player and the hooks, which
// are global, and restores them afterwards; the seating fixture adds a real map so that chairs can
// be items with flags. Tests that count entries case by case clear the lists in between.
constexpr float Pi = 3.14159265f;

// The surface the fake ground answers and the surfaces footsteps asked for.
int groundSurface = 2;
std::vector<int> footstepCalls;
using Hooks = testsupport::StandInHumanoidHooks;
// These are references into the hooks, so clearing prints empties the hooks' own list and setting
// gender changes what they report.
std::vector<FootprintRequest>& prints = Hooks::prints;
std::vector<int>& slideSounds = Hooks::loopedCategories;
int& gender = Hooks::gender;

// A surface of -1 leaves the choice to the ground and is answered with groundSurface. Any surface
// from 0 up, such as the water asked for when wading, is answered unchanged, and both kinds are
// logged as they were asked.
int fakeFootstep(int surface, const ItemHandle&)
{
    footstepCalls.push_back(surface);
    return surface >= 0 ? surface : groundSurface;
}

// Hands the controller a model that a test can take away again; footprints are placed relative to
// its position.
class Body : public movetest::TerrainBody {
public:
    Element* element() const override { return model; }
    Element* model = nullptr;
};

// Exposes the ground record so a test can stand the body in water.
template <class Con>
class Exposed : public Con {
public:
    // Applies ground at height 0 with the liquid's surface waterAbove over it and puts the mesh at
    // the origin, so the depth over the feet is waterAbove itself. A negative value puts the water
    // under the ground, which means dry. The members are reached through this because the base
    // class depends on the template parameter.
    void standInLiquid(float waterAbove, std::int16_t kind)
    {
        GroundRecord ground;
        ground.height = 0.0f;
        ground.water = waterAbove;
        ground.surfaceKind = kind;
        this->applyGround(Vector3(), &ground);
        this->meshPos_ = Vector3();
    }
};

class HumanoidMoveConTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        // Registration is off before a test builds its first controller, so the process table does
        // not run controllers that the tests step themselves.
        setRegistration(false);
        QOMovementCon::setTickSource(&movetest::injectedTick);
        QOMovementCon::setFootstepPlayer(&fakeFootstep);
        // The whole hook table is copied before install overwrites it. A test may therefore
        // replace single hooks without restoring them, since TearDown copies everything back.
        saved = HumanoidHooks::get();
        Hooks::install();
        footstepCalls.clear();
        groundSurface = 2;
        // The footprint checks start from this position: x 100 gives prints at 90 or 110, and z 5
        // gives 5.6.
        model.setPosition(Vector3(100.0f, 200.0f, 5.0f));
        body.model = &model;
        body.height = 100.0f;
    }
    void TearDown() override
    {
        HumanoidHooks::get() = saved;
        QOMovementCon::setFootstepPlayer(nullptr);
        QOMovementCon::setTickSource(nullptr);
        setRegistration(true);
    }
    static void setRegistration(bool on) { processTable().setRegistrationEnabled(on); }

    HumanoidHooks saved;
    Element model;
    Body body;
};

TEST_F(HumanoidMoveConTest, ConstructionAndBindingSetTheTwoFootedParameters)
{
    HumanoidMoveCon con;
    EXPECT_EQ(con.getProcType(), 85);
    EXPECT_STREQ(con.getName(), "HumanoidMoveCon");
    EXPECT_FLOAT_EQ(con.walkingTurnTolerance(), Pi / 4.0f);
    EXPECT_EQ(con.abilities() & (QOMovementCon::Banking | QOMovementCon::FallWalk | QOMovementCon::TurnFirst), 0u);
    EXPECT_EQ(con.slideSoundCategory(), 42);
    EXPECT_EQ(con.footprintType(), 5621);
    ASSERT_TRUE(con.setItem(&body));
    float radius = 0.0f;
    float height = 0.0f;
    con.getCylinder(radius, height);
    EXPECT_FLOAT_EQ(radius, 20.0f);
    EXPECT_FLOAT_EQ(height, 128.0f);
    // A tenth of the cylinder's height of 128; the footstep test relies on this limit with depths
    // of 12 and 13.
    EXPECT_FLOAT_EQ(con.wadeDepth(), 12.8f);

    // Without the lookup hook a new controller falls back to category 255 instead of failing.
    HumanoidHooks::get().findSoundCategory = nullptr;
    EXPECT_EQ(HumanoidMoveCon().slideSoundCategory(), 255);
}

TEST_F(HumanoidMoveConTest, TravelTypesSetTheCylinderAndSlidingLoopsItsSound)
{
    HumanoidMoveCon con;
    ASSERT_TRUE(con.setItem(&body));
    struct Case {
        std::int16_t type;
        float radius;
    };
    // The order matters. Going from RUN to SLIDE has to start the loop and going from SLIDE to
    // WALK has to stop it, which gives the 42 and the -1 expected after the loop.
    for (const Case c : {Case{QOMovementCon::SWIM, 30.0f}, Case{QOMovementCon::TREADWATER, 30.0f},
                         Case{QOMovementCon::FLY, 30.0f}, Case{QOMovementCon::RUN, 20.0f},
                         Case{QOMovementCon::SLIDE, 20.0f}, Case{QOMovementCon::WALK, 20.0f}}) {
        con.setTravelType(c.type, true);
        float radius = 0.0f;
        float height = 0.0f;
        con.getCylinder(radius, height);
        EXPECT_FLOAT_EQ(radius, c.radius) << c.type;
        EXPECT_FLOAT_EQ(height, 128.0f) << c.type;
    }
    // Sliding started once (the category) and stopped once when walking again.
    EXPECT_EQ(slideSounds, (std::vector<int>{42, -1}));
}

TEST_F(HumanoidMoveConTest, StancesSwapTheWalkSetsAndTheirStridesSetTheSpeed)
{
    HumanoidMoveCon con;
    ASSERT_TRUE(con.setItem(&body));
    // Stance 3 gives walking and running the same idle, 614, but separate forward clips.
    con.setWeaponStance(3);
    EXPECT_EQ(con.travelAnimation(QOMovementCon::WALK, QOMovementCon::IDLE), 614);
    EXPECT_EQ(con.travelAnimation(QOMovementCon::WALK, QOMovementCon::FORWARD), 973);
    EXPECT_EQ(con.travelAnimation(QOMovementCon::RUN, QOMovementCon::IDLE), 614);
    EXPECT_EQ(con.travelAnimation(QOMovementCon::RUN, QOMovementCon::FORWARD), 173);
    // A stance of -1 goes back to the set without a weapon.
    con.setWeaponStance(-1);
    EXPECT_EQ(con.travelAnimation(QOMovementCon::WALK, QOMovementCon::FORWARD), 174);

    con.setScale(2.0f);
    struct Case {
        std::int32_t animation;
        float stride;
    };
    for (const Case c : {Case{952, 83.0f}, Case{972, 83.0f}, Case{967, 76.0f}, Case{977, 76.0f}, Case{968, 81.0f},
                         Case{980, 81.0f}, Case{969, 82.0f}, Case{985, 82.0f}}) {
        con.selectAnimation(c.animation);
        // Speed is the clip's stride times the scale, divided by 0.9666667. For clip 952 at scale
        // 2 that is 83 * 2 / 0.9666667, about 171.7.
        EXPECT_NEAR(con.targetSpeed(), c.stride * 2.0f / 0.9666667f, 1e-2f) << c.animation;
    }
}

TEST_F(HumanoidMoveConTest, FootstepsPlayTheGroundOrTheWaterAndLeaveFootprintsOnSoftGround)
{
    struct Case {
        const char* name;
        int ground;
        float waterAbove;
        bool leaves;
        int foot;
        std::vector<int> asked;
        int printStrength;   // 0: no footprint
    };
    // The last two rows straddle the wade depth of 12.8. At 12 the ground is still asked and the
    // snow print stays; at 13 the water is asked for and no print is left. With foot 0 the step
    // still sounds but leaves no print.
    const Case cases[] = {
        {"grass", 2, -100.0f, true, 1, {-1}, 0},
        {"dirt", 1, -100.0f, true, 1, {-1}, 170},
        {"mud", 5, -100.0f, true, 2, {-1}, 125},
        {"sand", 7, -100.0f, true, 1, {-1}, 210},
        {"snow", 8, -100.0f, true, 1, {-1}, 230},
        {"snow without footprints", 8, -100.0f, false, 1, {-1}, 0},
        {"snow without a foot", 8, -100.0f, true, 0, {-1}, 0},
        {"shallow water", 8, 12.0f, true, 1, {-1}, 230},
        {"wading", 8, 13.0f, true, 1, {FootfallWater}, 0},
    };
    for (const Case& c : cases) {
        // A new controller for each case keeps state from an earlier step, such as bloody feet,
        // out of the next one.
        Exposed<HumanoidMoveCon> con;
        ASSERT_TRUE(con.setItem(&body));
        con.standInLiquid(c.waterAbove, 0);
        con.setLeavesFootprints(c.leaves);
        groundSurface = c.ground;
        footstepCalls.clear();
        prints.clear();
        con.footstep(0, c.foot);
        EXPECT_EQ(footstepCalls, c.asked) << c.name;
        // The strength doubles as the expected count: 0 means no print, any other value exactly
        // one.
        ASSERT_EQ(prints.size(), c.printStrength ? 1u : 0u) << c.name;
        if (c.printStrength) {
            EXPECT_EQ(prints[0].type, 5621) << c.name;
            EXPECT_EQ(prints[0].strength, c.printStrength) << c.name;
            EXPECT_EQ(prints[0].fadeMs, 2000u) << c.name;
            EXPECT_EQ(prints[0].fadeValue, 120) << c.name;
            // Foot 1 prints 10 units to the negative x side of the model and foot 2 as far to the
            // other side.
            const float side = c.foot == 1 ? -10.0f : 10.0f;
            EXPECT_FLOAT_EQ(prints[0].position.x, 100.0f + side) << c.name;
            EXPECT_FLOAT_EQ(prints[0].position.z, 5.6f) << c.name;
        }
    }
}

TEST_F(HumanoidMoveConTest, BloodLeavesTwoToFiveBloodyPrintsAndFireLeavesBurningOnes)
{
    // The number of bloody prints is only fixed as a range, so the sequence is repeated 20 times
    // to check its bounds and that the count is used up exactly.
    for (int trial = 0; trial < 20; ++trial) {
        HumanoidMoveCon con;
        ASSERT_TRUE(con.setItem(&body));
        con.setLeavesFootprints(true);
        prints.clear();
        groundSurface = SteppedOnBlood;
        con.footstep(0, 1);
        // The step into the blood has already left one print, so the total is the remaining count
        // plus one, and the count itself lies between 1 and 4.
        const int first = con.bloodySteps();
        EXPECT_GE(first + 1, 2);
        EXPECT_LE(first + 1, 5);
        groundSurface = 2;   // grass: bloody prints on, then nothing
        // Eight steps are more than the four bloody ones that can remain. If 3 remain, the first
        // three steps leave prints and the other five leave none, for 4 in all.
        for (int n = 0; n < 8; ++n)
            con.footstep(0, 1 + n % 2);
        ASSERT_EQ(static_cast<int>(prints.size()), first + 1);
        for (const FootprintRequest& p : prints) {
            EXPECT_EQ(p.type, 5628);
            EXPECT_EQ(p.strength, 160);
        }
        EXPECT_EQ(con.bloodySteps(), 0);
    }
    HumanoidMoveCon con;
    ASSERT_TRUE(con.setItem(&body));
    con.setLeavesFootprints(true);
    con.setFireFooted(true);
    prints.clear();
    // The ground is still grass from the loop above, which takes no print of its own, so this one
    // comes from the burning feet alone.
    con.footstep(0, 1);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].type, 5728);
    EXPECT_EQ(prints[0].strength, 125);
    EXPECT_EQ(prints[0].fadeMs, 250u);
    EXPECT_EQ(prints[0].fadeValue, 25);

    // Without a model nothing is left.
    body.model = nullptr;
    prints.clear();
    // The controller still has burning feet and footprints switched on, so the absent model is the
    // only thing that holds this print back.
    con.leaveFootprint(1, 1);
    EXPECT_TRUE(prints.empty());
}

TEST_F(HumanoidMoveConTest, BurningLiquidHurtsEachFrameOrEverySecondWhenFireFooted)
{
    struct Case {
        bool fireFooted;
        int map;
        bool scripted;
        std::size_t burnsIn300Ms;
    };
    // The hook lambdas capture nothing, so the values they report have to be static for the loop
    // to change them.
    static int map = 0;
    static bool scripted = false;
    HumanoidHooks::get().currentMap = [] { return map; };
    HumanoidHooks::get().cameraScripted = [] { return scripted; };
    // Fifteen frames of 20 ms make 300 ms. Ordinary feet are hurt in each frame, 15 times, while
    // burning feet are hurt once in that span. Map 14 and a scripted camera each prevent the
    // damage altogether.
    for (const Case c : {Case{false, 3, false, 15}, Case{true, 3, false, 1}, Case{false, 14, false, 0},
                         Case{false, 3, true, 0}}) {
        map = c.map;
        scripted = c.scripted;
        Exposed<HumanoidMoveCon> con;
        con.setFireFooted(c.fireFooted);
        body.solid = false;
        ASSERT_TRUE(con.setItem(&body));
        movetest::runFrames(con, 1);
        // Cleared after a first frame outside the liquid, so that only the damage of the counted
        // frames is left.
        Hooks::damages.clear();
        con.standInLiquid(50.0f, 2);
        ASSERT_TRUE(con.state() & QOMovementCon::WaterKind2);
        for (int n = 0; n < 15; ++n) {
            movetest::tickNow += 20;
            // The liquid is applied again before each run, so that every frame starts in it
            // whatever the run before did to the ground record.
            con.standInLiquid(50.0f, 2);
            con.run();
        }
        EXPECT_EQ(Hooks::damages.size(), c.burnsIn300Ms) << c.fireFooted << " map " << c.map;
        for (const Hooks::Damage& burn : Hooks::damages) {
            EXPECT_EQ(burn.amount, 1);
            EXPECT_EQ(burn.damageBits, 256u);
        }
        // The same depth of an ordinary liquid: one frame out of the burning kind must bring the
        // timer back to 0.
        con.standInLiquid(50.0f, 0);
        movetest::runFrames(con, 1);
        EXPECT_EQ(con.burnTimer(), 0);
    }
}

TEST_F(HumanoidMoveConTest, APitchedBodyKeepsItsPivotInPlace)
{
    HumanoidMoveCon con;
    ASSERT_TRUE(con.setItem(&body));
    Vector3 offset;
    ASSERT_TRUE(con.getModelOffset(offset));
    EXPECT_NEAR(offset.length(), 0.0f, 1e-3f);
    // Pitched a quarter turn, the pivot 101 up swings 101 horizontally and down to the ground.
    con.setPitch(Pi / 2.0f);
    ASSERT_TRUE(con.getModelOffset(offset));
    EXPECT_NEAR(offset.z, 101.0f, 1e-2f);
    // Only the horizontal distance is compared, so the test does not depend on which way the body
    // faces.
    EXPECT_NEAR(std::hypot(offset.x, offset.y), 101.0f, 1e-2f);
}

TEST_F(HumanoidMoveConTest, NpcControllersWalkBySex)
{
    for (const auto& [sex, forward, fixup] : {std::tuple{0, 188, 172}, std::tuple{1, 705, 605}}) {
        // Set before the controller is built and bound, so the walk set is chosen for the right
        // sex whichever of the two steps asks for it.
        gender = sex;
        NPCMovementController con;
        EXPECT_EQ(con.getProcType(), 86);
        ASSERT_TRUE(con.setItem(&body));
        EXPECT_EQ(con.travelAnimation(QOMovementCon::WALK, QOMovementCon::FORWARD), forward);
        EXPECT_EQ(con.travelAnimation(QOMovementCon::WALK, QOMovementCon::FIXUP), fixup);
    }
}

TEST_F(HumanoidMoveConTest, SaveRecordsRoundTripAndRefuseNewerVersions)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Saves from the start of the file and returns the bytes written, leaving the file rewound for
    // a load. Rewinding does not shorten the file, so the size comes from the write position and
    // not from the file's length.
    auto record = [&](Process& p) {
        std::rewind(file);
        EXPECT_EQ(p.save(file), 1);
        const long size = std::ftell(file);
        std::rewind(file);
        return size;
    };

    HumanoidMoveCon con;
    ASSERT_TRUE(con.setItem(&body));
    con.setFireFooted(true);
    con.setLeavesFootprints(true);
    const long humanoidSize = record(con);
    HumanoidMoveCon back;
    ASSERT_EQ(back.load(file), 1);
    EXPECT_TRUE(back.fireFooted());
    EXPECT_TRUE(back.leavesFootprints());
    // The wading depth comes from the loaded cylinder: water that splashed under the saved one's
    // feet splashes under the loaded one's.
    EXPECT_FLOAT_EQ(back.wadeDepth(), con.wadeDepth());

    // Version 1 has no footprint byte; version 3 is refused.
    QOMovementCon plain;
    ASSERT_TRUE(plain.setItem(&body));
    const long plainSize = record(plain);
    // The ten extra bytes are the version and the burn timer, four each, and one byte each for
    // burning feet and footprints.
    EXPECT_EQ(humanoidSize, plainSize + 10);
    std::vector<unsigned char> base(static_cast<std::size_t>(plainSize));
    ASSERT_EQ(std::fread(base.data(), 1, base.size(), file), base.size());
    // Builds an older record by hand: version, burn timer 500, the burning feet byte and then the
    // plain record. The same bytes marked as version 3 must be turned down, and the fields are
    // checked only after an accepted load.
    for (const auto& [version, accepted] : {std::pair{1, true}, std::pair{3, false}}) {
        std::rewind(file);
        const std::int32_t head[2] = {version, 500};
        std::fwrite(head, 4, 2, file);
        std::fputc(1, file);
        std::fwrite(base.data(), 1, base.size(), file);
        std::rewind(file);
        HumanoidMoveCon old;
        EXPECT_EQ(old.load(file), accepted ? 1 : 0) << version;
        if (accepted) {
            EXPECT_EQ(old.burnTimer(), 500);
            EXPECT_TRUE(old.fireFooted());
            EXPECT_FALSE(old.leavesFootprints());
        }
    }

    // The NPC record is the plain one and a furniture handle with two reserved words.
    NPCMovementController npc;
    ASSERT_TRUE(npc.setItem(&body));
    // Twelve bytes are three words of four: the handle and the two reserved ones.
    EXPECT_EQ(record(npc), plainSize + 12);
    NPCMovementController npcBack;
    EXPECT_EQ(npcBack.load(file), 1);
    std::fclose(file);
}

// What the search hook below can find; null means that no furniture is near. It lives outside the
// fixture because the hook captures nothing.
Item* nearestChair = nullptr;

class SeatingTest : public HumanoidMoveConTest, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        // The base setup comes first because it installs the whole hook table, in which the two
        // seating hooks are then replaced.
        HumanoidMoveConTest::SetUp();
        buildWorld({FirstMap}, SizeTiles);
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::init();
        ItemHandleTable::setCurrentStore(maps[FirstMap]->itemStore());
        HumanoidHooks& hooks = HumanoidHooks::get();
        // Checks the search arguments, then answers only if the wanted type matches, so a search
        // for a bed finds nothing while nearestChair is a chair.
        hooks.findNearestItem = [](Item*, int type, int radius, int band, int flags) -> Item* {
            EXPECT_EQ(radius, 512);
            EXPECT_EQ(band, 256);
            EXPECT_EQ(flags, 17);
            return nearestChair && nearestChair->type() == type ? nearestChair : nullptr;
        };
        hooks.attachPoint = [](Item*, int kind, Vector3& position, float& turn) {
            EXPECT_EQ(kind, 133);
            position = Vector3(1000.0f, 2000.0f, 60.0f);
            turn = 0.5f;
            return true;
        };
        nearestChair = nullptr;
        body.solid = false;
        // The body needs an item of its own behind its handle, and make can create one only after
        // the world is built.
        body.self = ItemHandle(make(PlainA));
    }
    // The handle is dropped before the store goes, and the base teardown comes last because its
    // setup came first.
    void TearDown() override
    {
        body.self = ItemHandle();
        ItemHandleTable::setCurrentStore(nullptr);
        tearDownWorld();
        HumanoidMoveConTest::TearDown();
    }

    // Creates a solid item at a fixed spot and adds the given flags to those it already has. It
    // returns null if creating or placing fails.
    Item* make(int type, std::uint32_t flags = 0)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        Item* item = store.createItem(static_cast<std::uint16_t>(type), 0, 4000, 4000, 0, Item::flagSolid)
                         ? store.placeItem(4000, 4000, 0, nullptr)
                         : nullptr;
        if (item)
            item->setFlags(item->flags() | flags);
        return item;
    }

    // This body hides the one of the base fixture, so the model and height set up there do not
    // reach it and a test that needs a model must assign it.
    class SelfBody : public Body {
    public:
        ItemHandle handle() const override { return self; }
        ItemHandle self;
    } body;
};

TEST_F(SeatingTest, AnNpcSitsOnTheNearestFreeChairFacingAwayFromItAndFreesItWhenDestroyed)
{
    body.model = &model;
    {
        // The search does return this chair, so it is the controller that has to turn it down and
        // leave its furniture handle null.
        nearestChair = make(NPCMovementController::ChairType);   // not usable: no flag 0x10
        NPCMovementController con;
        ASSERT_TRUE(con.setItem(&body));
        con.sitInNearestChair();
        EXPECT_TRUE(con.furniture().isNull());
    }
    Item* chair = make(NPCMovementController::ChairType, 0x10);
    nearestChair = chair;
    {
        NPCMovementController con;
        ASSERT_TRUE(con.setItem(&body));
        con.lieInNearestBed();   // no bed near
        EXPECT_TRUE(con.furniture().isNull());
        con.sitInNearestChair();
        EXPECT_EQ(con.furniture().get(), chair);
        EXPECT_TRUE(chair->flags() & NPCMovementController::FurnitureInUse);
        // The attach point's turn is 0.5, and the sitter faces the opposite way, half a turn
        // further at about 3.64.
        const float heading = 0.5f + Pi;
        EXPECT_NEAR(con.getYaw(), heading, 1e-4f);
        const Vector3& at = con.getPositionRef();
        // The seat lies 13 units from the attach point along the heading, at about x 1006.23 and y
        // 1988.59, and 35 below it: 60 becomes 25.
        EXPECT_NEAR(at.x, 1000.0f - std::sin(heading) * 13.0f, 1e-2f);
        EXPECT_NEAR(at.y, 2000.0f + std::cos(heading) * 13.0f, 1e-2f);
        EXPECT_NEAR(at.z, 25.0f, 1e-2f);
        EXPECT_TRUE(con.abilities() & QOMovementCon::NoCollis);
        EXPECT_TRUE(con.abilities() & QOMovementCon::NoShadow);
        EXPECT_EQ(con.travelAnimation(QOMovementCon::WALK, QOMovementCon::IDLE), 605);
    }
    // The inner scope has ended, so the controller is destroyed and must have cleared the mark it
    // set, or the chair would stay taken.
    EXPECT_FALSE(chair->flags() & NPCMovementController::FurnitureInUse);
}

} // namespace humanoidmovecontest
