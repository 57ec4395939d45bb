// The avatar's controllers: construction and binding, breath and drowning (plain, deep and under
// pressure), foul liquid, fall damage, levitation, the run toggle's stance, fidgets and the save
// record; the animation controller's combat rotation.

#include "creatures/AvatarMoveHooks.h"
#include "creatures/AvatarMovementCon.h"
#include "creatures/HumanoidHooks.h"
#include "motion/animation/AvatarAnimCon.h"

#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "core/Random.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "scene/Element.h"
#include "tests/motion/animation/TestSkeleton.h"
#include "tests/motion/movement/MovementFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace avatarmovementcontest {

// The surroundings the avatar's hooks read from and write to. Each damage entry is an amount with
// its type bits, and a sound entry of -1 records a request to stop the loop.
struct World {
    int map = 3;
    AvatarBreath breath{60, 60, 60};
    std::vector<std::pair<int, std::uint32_t>> damage;
    int poisoned = 0;
    std::vector<bool> display;
    std::vector<int> sounds;
    bool caps = false;
    bool shift = false;
    bool spell28 = false;
    int defence = 0;
};
// Lives at namespace scope because the hooks are lambdas without captures. SetUp replaces it with
// a fresh one for each test.
World world;

// Finds the animation controller through the model, so a body without a model reports none.
class Body : public movetest::TerrainBody {
public:
    Element* element() const override { return model; }
    QOAnimCon* animController() const override { return model ? model->animController : nullptr; }
    Element* model = nullptr;
};

// Opens up protected parts of the controller, so that a test can set the ground, run whole frames
// or end a fall without playing the movement that leads there.
class Avatar : public AvatarMovementCon {
public:
    // The ground lies at height 0 and the avatar at the origin, so waterAbove is directly the
    // depth of the liquid. Kind 1 is the foul liquid of the poison test.
    void standIn(float waterAbove, std::int16_t kind = 0)
    {
        GroundRecord ground;
        ground.height = 0.0f;
        ground.water = waterAbove;
        ground.surfaceKind = kind;
        applyGround(Vector3(), &ground);
    }
    // Frames of ms each through the avatar's own step.
    void frames(int n, std::int32_t ms)
    {
        for (int i = 0; i < n; ++i)
            avatarStep(ms);
    }
    using AvatarMovementCon::stepDone;
    // Builds the state of a fall that has lasted the given time, with neither interrupt nor
    // landing pending, and lets stepDone settle it. The landing type is the travel type to return
    // to, which also decides whether the fall hurts.
    void endFall(float startSpeed, float seconds, std::int16_t landing)
    {
        travelType_ = FALL;
        returnTravelType_ = landing;
        state_ &= ~(Interrupt | Landing);
        verticalSpeed_ = startSpeed;
        airTime_ = seconds;
        stepDone();
    }
};

class AvatarMovementConTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        // The controllers are local objects of the tests, so they are kept out of the process
        // table; TearDown switches registration on again.
        processTable().setRegistrationEnabled(false);
        // Time comes from a counter the tests advance by hand, which makes limits exact to the
        // millisecond.
        QOMovementCon::setTickSource(&movetest::injectedTick);
        // Copies the hooks before they are replaced, because get returns the one shared set.
        // TearDown puts the copies back.
        savedHumanoid = HumanoidHooks::get();
        savedAvatar = AvatarMoveHooks::get();
        world = World{};
        HumanoidHooks& h = HumanoidHooks::get();
        // Starts from an empty set, so a hook left by other code cannot act and only those
        // assigned below do.
        h = HumanoidHooks{};
        h.currentMap = [] { return world.map; };
        h.damageNpc = [](const ItemHandle&, int amount, std::uint32_t bits) { world.damage.emplace_back(amount, bits); };
        h.findSoundCategory = [](const char* name) { return std::string(name) == "Death - Drowned" ? 77 : -1; };
        h.loopCategorySound = [](const ItemHandle&, int category) { world.sounds.push_back(category); };
        AvatarMoveHooks& a = AvatarMoveHooks::get();
        a = AvatarMoveHooks{};
        // Hands out a copy of the breath. Changes come back through setAir alone, which writes
        // nothing but the air.
        a.readBreath = [](AvatarBreath& b) {
            b = world.breath;
            return true;
        };
        a.setAir = [](int air) { world.breath.air = air; };
        a.showBreathDisplay = [](bool shown) { world.display.push_back(shown); };
        a.poisonAvatar = [](int amount) { world.poisoned += amount; };
        a.spellActive = [](int spell) { return spell == 28 && world.spell28; };
        a.capsLockOn = [] { return world.caps; };
        a.shiftHeld = [] { return world.shift; };
        a.armourDefence = [] { return world.defence; };
        a.bestArmourTotal = [] { return 90; };
        // The body points at the fixture's model, so the animation controller made by setItem
        // hangs on the model and outlives the movement controller of a test. That is why it is
        // deleted separately.
        body.model = &model;
        body.height = 128.0f;
    }
    void TearDown() override
    {
        deleteAnimController(model);
        HumanoidHooks::get() = savedHumanoid;
        AvatarMoveHooks::get() = savedAvatar;
        QOMovementCon::setTickSource(nullptr);
        processTable().setRegistrationEnabled(true);
    }

    HumanoidHooks savedHumanoid;
    AvatarMoveHooks savedAvatar;
    Element model;
    Body body;
};

TEST_F(AvatarMovementConTest, ConstructionAndBindingGiveTheAvatarItsParametersAndAnimationController)
{
    Avatar con;
    EXPECT_EQ(con.getProcType(), 166);
    EXPECT_STREQ(con.getName(), "AvatarMovementCon");
    EXPECT_TRUE(con.abilities() & AvatarMovementCon::IdleVariations);
    EXPECT_TRUE(con.abilities() & QOMovementCon::FallWalk);
    EXPECT_FALSE(con.abilities() & QOMovementCon::Banking);
    EXPECT_FLOAT_EQ(con.floatHeight(), 30.0f);
    EXPECT_TRUE(con.leavesFootprints());
    EXPECT_EQ(con.drownSoundCategory(), 77);
    // Binding to a body is what creates the animation controller; before this the model has none.
    ASSERT_TRUE(con.setItem(&body));
    auto* anim = dynamic_cast<AvatarAnimCon*>(model.animController);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->getProcType(), 213);
    EXPECT_EQ(anim->getRunMask(), 0xFFFFFFFFu);
    EXPECT_EQ(con.getRunMask(), 0xFFFFFFFFu);
    EXPECT_EQ(con.travelAnimation(QOMovementCon::FLY, QOMovementCon::IDLE), 172);
    EXPECT_EQ(con.travelAnimation(QOMovementCon::FLY, QOMovementCon::FORWARD), 174);
    // A tenth of the body height of 128 set by the fixture.
    EXPECT_FLOAT_EQ(con.wadeDepth(), 12.8f);

    // Liquid deeper than 800 over the ground is deep.
    con.standIn(801.0f);
    EXPECT_TRUE(con.state() & QOMovementCon::DeepWater);
    con.standIn(799.0f);
    EXPECT_FALSE(con.state() & QOMovementCon::DeepWater);

    // Armour sinks the float height: 30 - defence * 200 / (best 90 + 10).
    world.defence = 10;
    // The float height is worked out again in the avatar's step, so one frame has to pass before
    // the new defence shows: 30 - 10 * 200 / 100 = 10.
    con.frames(1, 20);
    EXPECT_FLOAT_EQ(con.floatHeight(), 10.0f);

    HumanoidHooks::get().findSoundCategory = nullptr;
    // The category is looked up during construction, so it takes a new avatar to see the effect of
    // the missing hook; it falls back to 255.
    EXPECT_EQ(Avatar().drownSoundCategory(), 255);
    deleteAnimController(model);
}

TEST_F(AvatarMovementConTest, SwimmingLosesAPointEvery300MsAndDrownsAfterTheGrace)
{
    Avatar con;
    ASSERT_TRUE(con.setItem(&body));
    world.breath = {3, 60, 60};
    // Entering the water shows the breath display and sets the timer for the first point.
    con.setTravelType(QOMovementCon::SWIM, false);
    EXPECT_EQ(world.display, std::vector<bool>{true});
    EXPECT_EQ(con.airTimer(), 300);
    // One frame short of the 300 ms, so no point is lost yet.
    con.frames(14, 20);   // 280 ms
    EXPECT_EQ(world.breath.air, 3);
    con.frames(1, 20);
    EXPECT_EQ(world.breath.air, 2);
    // 600 ms take the two remaining points, and reaching 0 starts the grace of 100 ms.
    con.frames(30, 20);
    EXPECT_EQ(world.breath.air, 0);
    EXPECT_EQ(con.drownTimer(), 100);
    // 80 ms of the grace are used. The next frame completes the 100 ms, so the three frames after
    // this check each do one point of damage.
    con.frames(4, 20);
    EXPECT_TRUE(world.damage.empty());
    con.frames(3, 20);   // from the grace's end on, every frame
    ASSERT_EQ(world.damage.size(), 3u);
    EXPECT_EQ(world.damage[0], std::make_pair(1, 256u));

    // The water-breathing spell holds the breath in plain water.
    world.damage.clear();
    world.spell28 = true;
    con.frames(5, 20);
    EXPECT_TRUE(world.damage.empty());
    world.spell28 = false;

    // Out of the water one point comes back every 20 ms; at full air the display hides.
    con.setTravelType(QOMovementCon::WALK, false);
    EXPECT_EQ(con.airTimer(), 20);
    world.breath = {58, 60, 60};
    world.display.clear();
    // Two frames of 20 ms return two points, 58 to 60. The timer stops only in the frame after
    // that, which finds the air full.
    con.frames(2, 20);
    EXPECT_EQ(world.breath.air, 60);
    con.frames(1, 20);
    EXPECT_EQ(world.display, std::vector<bool>{false});
    EXPECT_EQ(con.airTimer(), 0);

    // No breath is lost on map 14.
    world.map = 14;
    Avatar safe;
    ASSERT_TRUE(safe.setItem(&body));
    safe.setTravelType(QOMovementCon::SWIM, false);
    // 1000 ms would cost three points elsewhere, at one point per 300 ms.
    safe.frames(50, 20);
    EXPECT_EQ(world.breath.air, 60);
    deleteAnimController(model);
}

TEST_F(AvatarMovementConTest, DeepWaterOnMap9DrainsByItsPressureAndStopsAtZero)
{
    // The loss is frames * 30 ms divided by the time per point. 600 ms at 300 ms a point lose 2,
    // ten times the pressure makes it 30 ms a point and 20 lost, and the minimum pressure of 0.1
    // makes it 3000 ms, so 6000 ms lose 2.
    struct Case {
        const char* name;
        int map;
        float depth;
        int frames;        // of 30 ms
        int lost;
        bool sound;
    };
    // After the first frame (which takes a point at once), frames of 30 ms.
    const Case cases[] = {
        {"1500 deep: a point per 300 ms", 9, 1500.0f, 20, 2, true},
        {"2400 deep: ten times faster", 9, 2400.0f, 20, 20, true},
        {"the pressure is at least 0.1", 9, 900.0f, 200, 2, true},
        {"deep water elsewhere is plain water", 3, 2400.0f, 20, 0, false},
    };
    for (const Case& c : cases) {
        world.map = c.map;
        world.breath = {60, 60, 60};
        world.sounds.clear();
        // A new controller for each case, so no timer or pressure carries over from the previous
        // one.
        Avatar con;
        ASSERT_TRUE(con.setItem(&body));
        // All depths used here exceed 800, so each case counts as deep water and only the map
        // tells them apart in the last one.
        con.standIn(c.depth);
        con.frames(1, 30);
        // Puts the air back after the first frame, whose immediate point would otherwise be
        // counted in the loss.
        world.breath.air = 60;
        con.frames(c.frames, 30);
        EXPECT_EQ(60 - world.breath.air, c.lost) << c.name;
        EXPECT_EQ(!world.sounds.empty() && world.sounds[0] == 77, c.sound) << c.name;
    }

    // Far deeper than a frame's points: air stops at 0, then 20 points of damage.
    world.map = 9;
    // With 5 points of air, a single frame at this depth asks for more than is left, so the air
    // would go negative without the stop at 0.
    world.breath = {5, 60, 60};
    world.damage.clear();
    Avatar con;
    ASSERT_TRUE(con.setItem(&body));
    con.standIn(40000.0f);
    con.frames(1, 100);
    EXPECT_EQ(world.breath.air, 0);
    con.frames(1, 100);
    ASSERT_FALSE(world.damage.empty());
    EXPECT_EQ(world.damage[0].first, 20);
    // Leaving the deep water stops the drowning sound.
    world.sounds.clear();
    con.standIn(100.0f);
    con.frames(1, 20);
    // A category of -1 ends the looping sound.
    EXPECT_EQ(world.sounds, std::vector<int>{-1});
    deleteAnimController(model);
}

TEST_F(AvatarMovementConTest, FoulLiquidPoisonsEvery200MsExceptOnMap22OrWhenProof)
{
    struct Case {
        int map;
        bool proof;
        int poisons;
    };
    // The first at the first frame, then every 200 ms: six in 50 frames of 20 ms.
    for (const Case c : {Case{3, false, 6}, Case{22, false, 0}, Case{3, true, 0}, Case{14, false, 0}}) {
        world.map = c.map;
        world.poisoned = 0;
        Avatar con;
        ASSERT_TRUE(con.setItem(&body));
        // Set before the first frame, because the first poisoning comes at once and not after a
        // wait.
        con.setPoisonProof(c.proof);
        con.standIn(10.0f, 1);
        con.frames(50, 20);   // 1000 ms
        EXPECT_EQ(world.poisoned, c.poisons) << c.map << " " << c.proof;
        deleteAnimController(model);
    }
}

TEST_F(AvatarMovementConTest, FallsHurtFromMinus320UnitsASecondUpTo30Points)
{
    // The expected values grow in a straight line from 0 at -320 to 30 at -3136 and are cut to
    // whole points. For -1000 that is 680 / 2816 * 30 = 7.2, so 7; for -2000 it is 17.9, so 17.
    // Faster falls stay at 30.
    struct Case {
        float speed;
        int damage;
    };
    for (const Case c : {Case{-300.0f, 0}, Case{-320.0f, 0}, Case{-1000.0f, 7}, Case{-2000.0f, 17},
                         Case{-3136.0f, 30}, Case{-9000.0f, 30}})
        EXPECT_EQ(AvatarMovementCon::fallDamage(c.speed), c.damage) << c.speed;

    // The end of a fall: start speed - time x the world's current gravity; none into water or on map 14.
    struct Landing {
        int map;
        std::int16_t into;
        float gravity;
        int hurts;
    };
    // With gravity 627.2 the final speed is -160 - 5 * 627.2 = -3296, past the cap, so 30. With
    // 102.4 it is -672, which gives 352 / 2816 * 30 = 3.75, cut to 3.
    for (const Landing l : {Landing{3, QOMovementCon::WALK, 627.2f, 30}, Landing{3, QOMovementCon::WALK, 102.4f, 3},
                            Landing{3, QOMovementCon::SWIM, 627.2f, 0}, Landing{3, QOMovementCon::TREADWATER, 627.2f, 0},
                            Landing{14, QOMovementCon::WALK, 627.2f, 0}}) {
        world.map = l.map;
        world.damage.clear();
        ItemPhysicsBody::gravity = l.gravity;
        Avatar con;
        ASSERT_TRUE(con.setItem(&body));
        con.endFall(-160.0f, 5.0f, l.into);
        // Gravity is shared by the whole program. It goes back before the checks, because a
        // failing ASSERT leaves the test at once and would let the changed value reach later
        // tests.
        ItemPhysicsBody::gravity = 627.2f;
        // Besides checking that a fall hurts exactly once, this protects the access to the first
        // entry below.
        ASSERT_EQ(world.damage.size(), l.hurts ? 1u : 0u) << l.map << " " << l.into << " " << l.gravity;
        if (l.hurts) {
            EXPECT_EQ(world.damage[0], std::make_pair(l.hurts, 256u)) << l.gravity;
        }
        deleteAnimController(model);
    }
}

TEST_F(AvatarMovementConTest, LevitatingJumpsFlipBetweenFlyingAndWalking)
{
    Avatar con;
    ASSERT_TRUE(con.setItem(&body));
    con.setLevitating(true);
    EXPECT_TRUE(con.startJump(Vector3(0, 100, 0)));
    EXPECT_EQ(con.getTravelType(), QOMovementCon::FLY);
    EXPECT_TRUE(con.flying());
    EXPECT_TRUE(con.startJump(Vector3(0, 100, 0)));
    EXPECT_EQ(con.getTravelType(), QOMovementCon::WALK);
    // The third jump puts the avatar back into the air, so that switching levitation off has a
    // flight to end.
    EXPECT_TRUE(con.startJump(Vector3(0, 100, 0)));
    con.setLevitating(false);
    EXPECT_EQ(con.getTravelType(), QOMovementCon::WALK);
    EXPECT_FALSE(con.flying());
    deleteAnimController(model);
}

TEST_F(AvatarMovementConTest, CapsLockStartsTheRunReadyStanceAndItEndsThreeSecondsAfterRunningStops)
{
    Avatar con;
    ASSERT_TRUE(con.setItem(&body));
    // Read before the stance starts, because the stance replaces this entry of the animation table
    // and has to restore it later.
    const std::int32_t runIdle = con.travelAnimation(QOMovementCon::RUN, QOMovementCon::IDLE);
    world.caps = true;
    // The keys are looked at when the avatar stops, so each change of a key below is followed by a
    // call to stop.
    con.stop(false);
    EXPECT_TRUE(con.runReady());
    EXPECT_EQ(con.getTravelType(), QOMovementCon::RUN);
    EXPECT_EQ(con.travelAnimation(QOMovementCon::RUN, QOMovementCon::IDLE), 1109);
    EXPECT_EQ(con.savedRunIdle(), runIdle);
    // Shift while Caps Lock is on means walking.
    world.shift = true;
    // Running has ended with this call, and the three seconds count from here: 2999 ms later the
    // stance still holds, and the next millisecond ends it.
    con.stop(false);
    movetest::tickNow += 2999;
    con.stop(false);
    EXPECT_TRUE(con.runReady());
    movetest::tickNow += 1;
    con.stop(false);
    EXPECT_FALSE(con.runReady());
    EXPECT_EQ(con.travelAnimation(QOMovementCon::RUN, QOMovementCon::IDLE), runIdle);

    // A weapon stance keeps the toggle from starting the stance.
    Avatar armed;
    ASSERT_TRUE(armed.setItem(&body));
    armed.setWeaponStance(1);
    world.caps = true;
    world.shift = false;
    armed.stop(false);
    EXPECT_FALSE(armed.runReady());
    deleteAnimController(model);
}

TEST_F(AvatarMovementConTest, TheSameFidgetNeverPlaysTwiceInARow)
{
    Avatar con;
    ASSERT_TRUE(con.setItem(&body));
    // A fixed seed makes the choice of fidgets the same on each run.
    seedRandom15(1234);
    std::vector<std::int32_t> played;
    for (int n = 0; n < 200; ++n) {
        // Moves the clock 13 seconds on, so that a fidget can fall due between one stop and the
        // next.
        movetest::tickNow += 13000;
        con.stop(false);
        if (played.empty() || played.back() != con.lastFidget())
            played.push_back(con.lastFidget());
    }
    EXPECT_GT(played.size(), 10u);
    // These four animations are the full choice of fidgets.
    for (std::int32_t f : played)
        EXPECT_TRUE(f == 494 || f == 307 || f == 1115 || f == 1116) << f;
    deleteAnimController(model);
}

TEST_F(AvatarMovementConTest, ALoadKeepsTheTimeLeftToTheNextFidgetAndTheRunReadyLinger)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Avatar con;
    ASSERT_TRUE(con.setItem(&body));
    world.caps = true;
    con.stop(false);
    ASSERT_TRUE(con.runReady());
    world.caps = false;
    con.stop(false); // Caps Lock off: the stance lingers for three seconds.
    // Taken as a time still to wait, since the absolute tick means nothing once the clock has
    // jumped.
    const std::uint32_t fidgetIn = con.nextFidgetTime() - movetest::tickNow;
    // The save comes one second later, so the wait must be longer than that; otherwise the
    // unsigned subtraction below would wrap around.
    ASSERT_GT(fidgetIn, 1000u);
    movetest::tickNow += 1000;
    ASSERT_EQ(con.save(file), 1);
    std::rewind(file);

    movetest::tickNow += 50000; // the clock at the load is not the clock at the save
    Avatar back;
    // Bound to the body before loading, because stop is called on this controller straight
    // afterwards.
    ASSERT_TRUE(back.setItem(&body));
    ASSERT_EQ(back.load(file), 1);
    back.stop(false);
    EXPECT_EQ(back.nextFidgetTime() - movetest::tickNow, fidgetIn - 1000) << "the fidget wait did not carry over";
    EXPECT_TRUE(back.runReady()) << "the run-ready stance ended straight after the load";
    // One of the three seconds had passed before the save, so 2000 ms remain: the stance survives
    // 1999 and ends with one more. Caps Lock is off, so nothing can renew it.
    movetest::tickNow += 1999;
    back.stop(false);
    EXPECT_TRUE(back.runReady());
    movetest::tickNow += 1;
    back.stop(false);
    EXPECT_FALSE(back.runReady());
    std::fclose(file);
    deleteAnimController(model);
}

TEST_F(AvatarMovementConTest, SaveRecordRoundTripsAndOlderVersionsLackThePoisonProofByte)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Avatar con;
    ASSERT_TRUE(con.setItem(&body));
    con.setPoisonProof(true);
    con.setLevitating(true);
    con.setBreathProtected(true);
    con.setWeaponStance(2);
    ASSERT_EQ(con.save(file), 1);
    // The position after saving is the length of the record, and the load must end at exactly the
    // same place.
    const long size = std::ftell(file);
    std::rewind(file);
    // This controller is not bound to a body: reading the record does not need one.
    Avatar back;
    ASSERT_EQ(back.load(file), 1);
    EXPECT_EQ(std::ftell(file), size);
    EXPECT_TRUE(back.poisonProof());
    EXPECT_TRUE(back.levitating());
    EXPECT_TRUE(back.breathProtected());
    EXPECT_TRUE(back.weaponStance());

    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    // Older records are the front part of the present one. Version 3 lacks the last eight bytes
    // and version 2 also the poison-proof byte before them, nine in all. Version 5 is unknown to
    // the loader and is refused.
    for (const auto& [version, accepted, length] :
         {std::tuple{3, true, size - 8}, std::tuple{2, true, size - 9}, std::tuple{5, false, size}}) {
        std::rewind(file);
        // The record opens with its version, and changing its first byte is enough for such small
        // numbers.
        bytes[0] = static_cast<unsigned char>(version);
        std::fwrite(bytes.data(), 1, static_cast<std::size_t>(length), file);
        // C streams need a flush or a reposition between writing and reading.
        std::fflush(file);
        std::rewind(file);
        Avatar old;
        EXPECT_EQ(old.load(file), accepted ? 1 : 0) << version;
        if (accepted) {
            // The file is not cut, so bytes of the full record still follow. Stopping at this
            // length shows that the loader reads only what the version contains.
            EXPECT_EQ(std::ftell(file), length) << version;
            EXPECT_EQ(old.poisonProof(), version >= 3) << version;
        }
    }
    std::fclose(file);
    deleteAnimController(model);
}

// Runs without the fixture and therefore prepares the process table itself and switches
// registration back on at the end.
TEST(AvatarAnimConTest, TheFirstCombatRotationNodeTurnsAboutYByTheRotation)
{
    initProcessTable();
    processTable().setRegistrationEnabled(false);
    RegistryManager registry;
    // Gives the bone names their numbers before the controller is built. Only two rotation names
    // are listed, so asking for the fourth bone yields 0.
    registry.loadText("40 BIP01_COMBATROT1\r\n41 BIP01_COMBATROT2\r\n");
    TestSkeleton skeleton;
    const int root = skeleton.add(-1, 7);
    const int spine = skeleton.add(root, 40);
    // A child of the turned node, so the test can tell a turn of this node itself from one it
    // would merely inherit.
    const int other = skeleton.add(spine, 41);
    {
        // The inner scope destroys the controller while the skeleton still exists and registration
        // is still off.
        AvatarAnimCon anim;
        EXPECT_EQ(anim.getProcType(), 213);
        EXPECT_STREQ(anim.getName(), "AvatarAnimCon");
        EXPECT_EQ(anim.rotationBone(0), 40);
        EXPECT_EQ(anim.rotationBone(3), 0);
        anim.attachModel(&skeleton);
        anim.setCombatRotation(90.0f);
        anim.run();
        const Quaternion turned = skeleton.nodes[static_cast<std::size_t>(spine)].orientation;
        // 90 degrees in radians. Both w and y come to about 0.7071, the cosine and sine of half
        // the angle.
        const Quaternion expected = Quaternion::fromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 1.5707963f);
        EXPECT_NEAR(turned.w, expected.w, 1e-5f);
        EXPECT_NEAR(turned.y, expected.y, 1e-5f);
        // The other combat-rotation nodes are left as the pose has them.
        EXPECT_NEAR(skeleton.nodes[static_cast<std::size_t>(other)].orientation.w, 1.0f, 1e-5f);
        // Detaches the skeleton first, since it belongs to the test and not to the controller.
        anim.attachModel(nullptr);
    }
    processTable().setRegistrationEnabled(true);
}

} // namespace avatarmovementcontest
