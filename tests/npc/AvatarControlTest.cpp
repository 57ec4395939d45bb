// The avatar control over a movement controller bound to a test terrain: the movement keys and
// the right button queue moves, the latch, walking and running, jumps and climbs, the locks, the
// vehicle's steering commands, and uses that wait for the controller to stand still.

#include "Gumps/GumpEvent.h"
#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "motion/supports/MovingSupport.h"
#include "npc/AvatarControl.h"
#include "npc/AvatarCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/NPCDataManager.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/NullAvatarControlWorld.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemServices.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace movetest;

namespace {

struct Move {
    int kind;
    int run;
    bool operator==(const Move&) const = default;
};

// A controller that records the moves it is asked for, then queues them as usual.
class RecordingCon : public QOMovementCon {
public:
    bool moveForward(std::int32_t a, std::int32_t run) override { return note(FORWARD, run) && QOMovementCon::moveForward(a, run); }
    bool moveBackward(std::int32_t a, std::int32_t run) override { return note(BACKWARD, run) && QOMovementCon::moveBackward(a, run); }
    bool moveLeft(std::int32_t a, std::int32_t run) override { return note(LEFT, run) && QOMovementCon::moveLeft(a, run); }
    bool moveRight(std::int32_t a, std::int32_t run) override { return note(RIGHT, run) && QOMovementCon::moveRight(a, run); }
    bool climb() override { return note(CLIMB, 0); }
    bool jumpTo(const Vector3& point) override
    {
        jumpedTo = point;
        return note(JUMPING, 0);
    }
    bool note(int kind, int run)
    {
        moves.push_back({kind, run});
        return true;
    }
    std::vector<Move> moves;
    Vector3 jumpedTo;
};

// A vehicle that records the commands it receives.
class RecordingVessel : public MovingSupport {
public:
    using MovingSupport::MovingSupport;
    std::int32_t command(std::int32_t number, void* pointer, std::int32_t, bool flag) override
    {
        Sent sent{number, {}, 0.0f, flag};
        if (number == 0 && pointer)
            sent.direction = *static_cast<const Vector3*>(pointer);
        if (number == 1 && pointer)
            sent.heading = *static_cast<const float*>(pointer);
        commands.push_back(sent);
        return 0;
    }
    struct Sent {
        int number;
        Vector3 direction;
        float heading;
        bool flag;
    };
    std::vector<Sent> commands;
};

struct FakeWorld : NullAvatarControlWorld {
    float yaw = 0.0f;
    float pitch = 0.0f;
    Vector3 aim{100.0f, 200.0f, 0.0f};
    int mode = 0;
    bool drag = false;
    bool worldPointer = true;
    std::uint32_t held = 0;
    int walking = 1;
    int factor = 1;
    int toggled = 0;
    std::map<std::string, CommandHandler> commands;

    void setCameraYaw(float v) override { yaw = v; }
    void setCameraPitch(float v) override { pitch = v; }
    Vector3 aimPoint() override { return aim; }
    int pointerMode() override { return mode; }
    bool dragging() override { return drag; }
    void setWorldPointer(bool on) override { worldPointer = on; }
    std::uint32_t heldModifiers() override { return held; }
    int defaultToWalking() override { return walking; }
    int speedFactor() override { return factor; }
    void registerCommand(const char* name, CommandHandler handler, int) override { commands[name] = handler; }
    int toggledKeys(const char*) override { return toggled; }

    // Seats and beds.
    Vector3 hardPoint{1100.0f, 1000.0f, 0.0f};
    std::vector<Vector3> walks;
    int walksCancelled = 0;
    std::vector<float> turns;
    std::vector<std::pair<Item*, int>> triggers;
    int gameSpeed = 1;
    std::vector<std::uint32_t> frameRestarts;
    std::int32_t day = 0;
    std::uint32_t time = 0;
    int map = 9;
    int restoredSignals = 0;
    Item* bed = nullptr;
    bool seatPoint(Item*, Vector3& point, float& turn) override
    {
        point = hardPoint;
        turn = 0.0f;
        return true;
    }
    bool walkAvatarTo(const Vector3& goal) override
    {
        walks.push_back(goal);
        return true;
    }
    void cancelAvatarWalk() override { ++walksCancelled; }
    void turnAvatarTo(float heading) override { turns.push_back(heading); }
    void triggerItem(Item* item, int value) override { triggers.emplace_back(item, value); }
    void setGameSpeed(int factor) override { gameSpeed = factor; }
    void restartFrameTime(std::uint32_t ms) override { frameRestarts.push_back(ms); }
    bool worldTime(std::int32_t& d, std::uint32_t& t) override
    {
        d = day;
        t = time;
        return true;
    }
    int currentMap() override { return map; }
    void signalRestored() override { ++restoredSignals; }
    Item* nearestBed(Item*, int) override { return bed; }
};

RecordingCon* avatarCon = nullptr;
Item* avatarItemForLookup = nullptr;
std::vector<std::pair<Item*, Item*>> used;

GumpEvent keyEvent(bool down, std::uint32_t modifiers = 0, bool repeat = false)
{
    GumpEvent event(GumpEvent::Key, 0, 0, 0, nullptr, nullptr, 0);
    event.modifiers = modifiers | (down ? GumpEvent::Press : 0u) | (repeat || !down ? GumpEvent::Repeat : 0u);
    return event;
}

class AvatarControlTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap}, 64);
        ASSERT_FALSE(HasFatalFailure());
        currentItemStore = maps[FirstMap]->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        initProcessTable();
        processTable().setRegistrationEnabled(false);
        tickNow = 1000;
        QOMovementCon::setTickSource(&injectedTick);

        avatar = makeItem(0, 1000, 1000);
        npcs.setLiveItem(0, avatar);
        con = std::make_unique<RecordingCon>();
        con->setDefaultTravelAnimations();
        ASSERT_TRUE(con->setItem(&body));
        runFrames(*con, 1);
        avatarCon = con.get();
        avatarItemForLookup = avatar;
        QOMovementCon::setControllerLookup(
            [](const ItemHandle& h) -> QOMovementCon* { return h.get() == avatarItemForLookup ? avatarCon : nullptr; });
        used.clear();
        ItemServices::get().dispatchEvent = [](Item* item, int event, Item* user, int) {
            if (event == 3)
                used.emplace_back(item, user);
            return 7;
        };
        // The avatar's combatant gives the moves its permission.
        npcTable[0].creatureType = 0;
        npcTable[0].hitPoints = npcTable[0].maxHitPoints = 100;
        ASSERT_NE(combat.createCombatant(0), nullptr);
        setAvatarControlWorld(&world);
        control.init();
        control.setControlledObject(avatar);
    }

    void TearDown() override
    {
        control.reset();
        combat.reset();
        resetNpcTable();
        setAvatarControlWorld(nullptr);
        ItemServices::get().dispatchEvent = nullptr;
        QOMovementCon::setControllerLookup(nullptr);
        QOMovementCon::setTickSource(nullptr);
        QOMovementCon::setSpeedFactor(1.0f);
        avatarSpeedFactor = 1.0f;
        MovingSupport::destroyAll();
        con.reset();
        avatarCon = nullptr;
        initProcessTable();
        ItemHandleTable::setCurrentStore(nullptr);
        currentItemStore = nullptr;
        tearDownWorld();
    }

    Item* makeItem(int type, std::int32_t x, std::int32_t y)
    {
        currentItemStore->createItem(static_cast<std::uint16_t>(type), 0, x, y, 0, Item::flagSolid);
        return currentItemStore->placeItem(x, y, 0, nullptr);
    }

    void key(const char* name, bool down, std::uint32_t modifiers = 0, bool repeat = false)
    {
        ASSERT_TRUE(world.commands.count(name)) << name;
        const GumpEvent event = keyEvent(down, modifiers, repeat);
        world.commands[name](&event);
    }

    // The moves queued by one frame of the control.
    std::vector<Move> frame()
    {
        con->moves.clear();
        con->resetCommands(false);
        control.update(20);
        return con->moves;
    }

    NPCDataManager npcs;
    CombatSystem combat;
    TerrainBody body;
    std::unique_ptr<RecordingCon> con;
    FakeWorld world;
    AvatarControl control;
    Item* avatar = nullptr;
};

constexpr int F = QOMovementCon::FORWARD;
constexpr int B = QOMovementCon::BACKWARD;
constexpr int L = QOMovementCon::LEFT;
constexpr int R = QOMovementCon::RIGHT;
constexpr std::uint32_t Ctrl = GumpEvent::CtrlHeld;
constexpr std::uint32_t Alt = GumpEvent::AltHeld;
constexpr std::uint32_t Shift = GumpEvent::ShiftHeld;

} // namespace

TEST_F(AvatarControlTest, MovementKeysQueueTheirDirectionEveryFrameUntilReleased)
{
    struct Case {
        const char* command;
        std::uint32_t modifiers;  // of the key event
        std::uint32_t held;       // held while the frames run
        int walking;              // DefaultToWalking
        Move expected;
    } cases[] = {
        {"forward", 0, 0, 1, {F, 0}},
        {"forward", 0, Shift, 1, {F, 1}},
        {"forward", 0, 0, 0, {F, 1}},
        {"forward", 0, Shift, 0, {F, 0}},
        {"forward", Ctrl, 0, 1, {L, 0}},
        {"forward", GumpEvent::RightAlt, 0, 1, {R, 0}},
        {"forward", Ctrl | Alt, 0, 1, {B, 0}},
        {"backward", 0, 0, 1, {B, 0}},
        {"sidestep_left", 0, 0, 1, {L, 0}},
        {"sidestep_right", 0, 0, 1, {R, 0}},
        {"shift_forward", Shift, Shift, 1, {F, 1}},
        {"shift_sidestep_right", Shift, Shift, 1, {R, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " modifiers " + std::to_string(c.modifiers));
        world.walking = c.walking;
        control.init();
        world.held = c.held;
        key(c.command, true, c.modifiers);
        EXPECT_EQ(frame(), std::vector<Move>{c.expected});
        EXPECT_EQ(frame(), std::vector<Move>{c.expected}) << "queued again while held";
        key(c.command, false, c.modifiers);
        EXPECT_TRUE(frame().empty());
        EXPECT_EQ(control.moving, 0);
    }
}

TEST_F(AvatarControlTest, TheFirstHeldKeyKeepsItsDirectionAndAnyReleaseStops)
{
    key("forward", true);
    key("sidestep_left", true);
    key("forward", true, 0, true);  // auto-repeat changes nothing either
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
    key("sidestep_left", false);
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(con->queuedCount(), 0);
}

TEST_F(AvatarControlTest, MovementSpeedToggleFlipsOnEveryPressAndAtStartPerToggledKey)
{
    key("toggle_movement_speed", true);
    EXPECT_EQ(control.walkToggle, 0);
    key("toggle_movement_speed", true, 0, true);
    EXPECT_EQ(control.walkToggle, 1);
    key("toggle_movement_speed", false);
    EXPECT_EQ(control.walkToggle, 1);
    key("forward", true);
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));

    world.toggled = 1;
    control.init();
    EXPECT_EQ(control.walkToggle, 0) << "a key of the command whose toggle is on flips walking at start";
}

TEST_F(AvatarControlTest, TheRightButtonMovesAndFollowsCtrlAndAltWhileHeld)
{
    EXPECT_TRUE(control.onRightPress(keyEvent(true)));
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
    struct Case {
        std::uint32_t held;
        Move expected;
    } cases[] = {
        {Ctrl | GumpEvent::LeftCtrl, {L, 0}},
        {Alt | GumpEvent::RightAlt, {L, 0}},
        {Ctrl | GumpEvent::RightCtrl, {R, 0}},
        {Alt | GumpEvent::LeftAlt, {R, 0}},
        {Ctrl | Alt | GumpEvent::LeftCtrl | GumpEvent::LeftAlt, {B, 0}},
        {0, {F, 0}},
    };
    for (const Case& c : cases) {
        world.held = c.held;
        EXPECT_EQ(frame(), std::vector<Move>{c.expected}) << "held " << c.held;
    }
    EXPECT_TRUE(control.onRightRelease(keyEvent(false)));
    EXPECT_TRUE(frame().empty());

    EXPECT_TRUE(control.onRightPress(keyEvent(true, Ctrl | Alt)));
    world.held = Ctrl | Alt;
    EXPECT_EQ(frame(), (std::vector<Move>{{B, 0}})) << "the press's own modifiers choose the first direction";
    control.clearMouseForward();
    EXPECT_TRUE(frame().empty());
}

TEST_F(AvatarControlTest, LocksAndTheCursorFlagRefuseInput)
{
    control.castLock = 1;
    key("forward", true);
    EXPECT_FALSE(control.onRightPress(keyEvent(true)));
    EXPECT_TRUE(frame().empty());
    control.castLock = 0;
    key("forward", false);

    control.cursorFlag = true;
    EXPECT_FALSE(control.onRightPress(keyEvent(true)));
    EXPECT_FALSE(control.onLookPress(keyEvent(true)));
    control.cursorFlag = false;

    key("forward", true);
    control.mapChangeLock = 1;
    EXPECT_TRUE(frame().empty()) << "a held direction waits while a map change runs";
    control.mapChangeLock = 0;
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
}

TEST_F(AvatarControlTest, JumpAimsWhereTheCameraAimsAndClimbStopsFirst)
{
    key("forward", true);
    key("jump", true);
    ASSERT_EQ(con->moves, (std::vector<Move>{{QOMovementCon::JUMPING, 0}}));
    EXPECT_FLOAT_EQ(con->jumpedTo.x, 100.0f);
    EXPECT_FLOAT_EQ(con->jumpedTo.y, 200.0f);
    EXPECT_EQ(control.longitudinal, 0) << "the jump stops the avatar";

    con->moves.clear();
    world.mode = 1;
    key("jump", true);
    key("jump", false);
    EXPECT_TRUE(con->moves.empty()) << "no jump with a free cursor";
    key("climb", true);
    EXPECT_EQ(con->moves, (std::vector<Move>{{QOMovementCon::CLIMB, 0}}));
    con->moves.clear();
    world.drag = true;
    key("climb", true);
    EXPECT_TRUE(con->moves.empty()) << "no climb while dragging";
}

TEST_F(AvatarControlTest, AHeldKeyWalksTheAvatarAndTheReleaseStopsIt)
{
    const float start = con->getPositionRef().y;
    key("forward", true);
    for (int n = 0; n < 60; ++n) {
        control.update(20);
        runFrames(*con, 1);
    }
    const float walked = con->getPositionRef().y - start;
    EXPECT_GT(walked, 80.0f) << "more than one stride forward";
    key("forward", false);
    for (int n = 0; n < 40; ++n) {
        control.update(20);
        runFrames(*con, 1);
    }
    const float stoppedAt = con->getPositionRef().y;
    runFrames(*con, 20);
    EXPECT_FLOAT_EQ(con->getPositionRef().y, stoppedAt);
    EXPECT_TRUE(con->isIdle());
}

TEST_F(AvatarControlTest, TheVehicleTakesTravelSteeringAndFireWhileItHasTheControls)
{
    Item* platform = makeItem(600, 2000, 2000);
    auto* vessel = new RecordingVessel(platform);
    world.yaw = 0.25f;
    control.setControlledObject(platform);
    control.enterShipMode();
    EXPECT_FALSE(con->abilities() & QOMovementCon::PlayerCon) << "the avatar's controller gives up the player bit";
    EXPECT_FALSE(world.worldPointer);

    key("forward", true);
    control.update(20);
    control.update(20);
    key("forward", false);
    key("sidestep_right", true);
    control.update(20);
    key("sidestep_right", false);
    control.update(20);
    ASSERT_EQ(vessel->commands.size(), 3u);
    EXPECT_EQ(vessel->commands[0].number, 0);
    EXPECT_FLOAT_EQ(vessel->commands[0].direction.y, -1.0f);
    EXPECT_FALSE(vessel->commands[0].flag) << "a relative travel";
    EXPECT_FLOAT_EQ(vessel->commands[1].direction.y, -1.0f);
    EXPECT_FLOAT_EQ(vessel->commands[2].direction.x, -1.0f);
    EXPECT_TRUE(con->moves.empty()) << "the avatar itself does not walk";
    EXPECT_FALSE(world.worldPointer) << "a release keeps the world pointer off while steering";

    vessel->commands.clear();
    control.setYaw(1.5f, false);
    control.setYaw(0.5f, true);
    EXPECT_TRUE(control.onLookPress(keyEvent(true)));
    EXPECT_TRUE(control.onLookRelease(keyEvent(false)));
    key("jump", true);
    ASSERT_EQ(vessel->commands.size(), 2u);
    EXPECT_EQ(vessel->commands[0].number, 1);
    EXPECT_FLOAT_EQ(vessel->commands[0].heading, 1.5f);
    EXPECT_EQ(vessel->commands[1].number, 2) << "the left press fires";
    EXPECT_FLOAT_EQ(world.yaw, 0.5f) << "a direct yaw turns the camera";

    control.leaveShipMode();
    control.setControlledObject(avatar);
    EXPECT_TRUE(con->abilities() & QOMovementCon::PlayerCon);
    EXPECT_TRUE(world.worldPointer);
    EXPECT_FALSE(control.onLookRelease(keyEvent(false)));
    key("forward", true);
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
    EXPECT_EQ(vessel->commands.size(), 2u);
}

TEST_F(AvatarControlTest, AUseWaitsUntilTheControllerStandsStillAndNoTravelMovesTheAvatar)
{
    Item* lever = makeItem(833, 1100, 1000);
    con->moveForward(-1, 0);
    runFrames(*con, 1);
    EXPECT_EQ(control.approachAndUse(lever), 0);
    EXPECT_EQ(lever->getProperty(88), 1);
    EXPECT_EQ(control.useTimer, 200);
    control.update(150);
    EXPECT_EQ(control.useTimer, 200) << "the controller is still busy";
    con->resetCommands(false);
    runFrames(*con, 40);
    ASSERT_TRUE(con->isIdle());
    npcTable[0].moverCount = 1;
    control.update(150);
    EXPECT_EQ(control.useTimer, 200) << "a travel process still moves the avatar";
    npcTable[0].moverCount = 0;
    control.update(150);
    EXPECT_TRUE(used.empty());
    control.update(60);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0], std::make_pair(lever, avatar));
    EXPECT_EQ(lever->getProperty(88), 0);

    Item* npc = makeItem(5, 1100, 1100);
    EXPECT_EQ(control.approachAndUse(npc), 7) << "a character is used at once";
    EXPECT_EQ(used.size(), 2u);

    control.setControlledObject(nullptr);
    EXPECT_EQ(control.approachAndUse(lever), -1) << "without a controlled body the use is not taken";
}

TEST_F(AvatarControlTest, StopAvatarDropsTheQueueAndTheFastToggleFollowsTheSetting)
{
    key("forward", true);
    control.update(20);
    ASSERT_GT(con->queuedCount(), 0);
    control.stopAvatar(true);
    EXPECT_EQ(con->queuedCount(), 0);
    EXPECT_EQ(control.longitudinal, 1) << "kept";
    control.stopAvatar(false);
    EXPECT_EQ(control.longitudinal, 0);

    key("toggle_avatar_fast", true);
    EXPECT_FLOAT_EQ(avatarSpeedFactor, 1.0f) << "a speed factor of 1 changes nothing";
    world.factor = 3;
    key("toggle_avatar_fast", true);
    EXPECT_FLOAT_EQ(avatarSpeedFactor, 3.0f);
    key("toggle_avatar_fast", true, 0, true);
    key("toggle_avatar_fast", false);
    EXPECT_FLOAT_EQ(avatarSpeedFactor, 3.0f) << "repeats and releases do not toggle";
    key("toggle_avatar_fast", true);
    EXPECT_FLOAT_EQ(avatarSpeedFactor, 1.0f);
}

TEST_F(AvatarControlTest, TheLeftButtonAttacksInCombatWithTheModifiersCappedByTheWeaponLevel)
{
    struct Case {
        std::uint32_t modifiers;
        int weaponClass;
        int level;
        int index;
    };
    NPCRecord& avatarRecord = npcTable[0];
    for (const Case& c : {Case{0, 0, 3, 0}, Case{Alt, 0, 3, 1}, Case{Ctrl, 0, 3, 2}, Case{Ctrl | Alt, 0, 3, 3},
                          Case{Ctrl | Alt, 1, 1, 1}, Case{Ctrl, 2, 0, 0}, Case{GumpEvent::LeftCtrl | GumpEvent::RightAlt, 3, 3, 3},
                          Case{Ctrl | Alt, 6, 0, 3}}) {
        avatarRecord.weaponClass = c.weaponClass;
        if (c.weaponClass < 5)
            avatarRecord.skills[static_cast<std::size_t>(c.weaponClass)] = c.level;
        EXPECT_EQ(AvatarControl::attackIndexFor(c.modifiers, avatarRecord), c.index)
            << c.modifiers << " class " << c.weaponClass;
    }
    avatarRecord.weaponClass = 0;
    avatarRecord.skills.fill(3);

    // In combat (the weapon drawn) the press files the attack and the release lets the chain go
    // on; out of combat the view keeps both.
    AvatarCombatant* fighter = avatarCombatant();
    ASSERT_NE(fighter, nullptr);
    EXPECT_FALSE(control.onLookPress(keyEvent(true, Alt))) << "not in combat before the weapon is drawn";
    fighter->weaponDrawn = 1;
    EXPECT_TRUE(control.onLookPress(keyEvent(true, Alt)));
    EXPECT_EQ(fighter->attackIndex, 1);
    EXPECT_TRUE(fighter->actionStep == AvatarRequest::Attack || fighter->isAttacking());
    EXPECT_TRUE(control.onLookRelease(keyEvent(false)));
    combat.destroyCombatant(0);
    EXPECT_FALSE(control.onLookPress(keyEvent(true)));
    EXPECT_FALSE(control.onLookRelease(keyEvent(false)));
    // Without a combatant the held direction queues no move.
    key("forward", true);
    EXPECT_TRUE(frame().empty());
}


namespace {

constexpr int ChairType = 551;
constexpr std::uint32_t DayUnits = 12960000;

} // namespace

TEST_F(AvatarControlTest, ASeatIsWalkedToSatOnAndLeftAgainByAClick)
{
    Item* chair = makeItem(ChairType, 1100, 1000);
    ASSERT_NE(chair, nullptr);
    const float step = con->stepHeight();
    control.takeSeat(chair);
    EXPECT_EQ(control.seatState, AvatarControl::WalkingThere);
    EXPECT_TRUE(chair->flags() & 0x4000);
    EXPECT_EQ(chair->getProperty(88), 1);
    EXPECT_FLOAT_EQ(con->stepHeight(), 15.0f);
    ASSERT_EQ(world.walks.size(), 1u);
    EXPECT_FLOAT_EQ(world.walks[0].x, 1100.0f);
    // A chair in use ignores another use; movement input waits meanwhile.
    control.takeSeat(chair);
    EXPECT_EQ(world.walks.size(), 1u);
    key("forward", true);
    EXPECT_TRUE(frame().empty());
    key("forward", false);

    // The walk arrives: the avatar turns its back to the chair, then sits once it stands still.
    npcTable[0].positionX = 1090;
    npcTable[0].positionY = 1000;
    npcTable[0].flags |= NPCFlag::TravelEnded;
    control.onSeatWalkEnded();
    EXPECT_EQ(control.seatState, AvatarControl::Arrived);
    ASSERT_EQ(world.turns.size(), 1u);
    EXPECT_NEAR(world.turns[0], 3.14159265f / 2.0f, 1e-4f);
    control.update(20);
    EXPECT_EQ(control.seatState, AvatarControl::Seated);
    ASSERT_EQ(world.triggers.size(), 1u);
    EXPECT_EQ(world.triggers[0], std::make_pair(chair, 1));

    // A question does not stand it up; a click does, and the seat is free 1500 ms later.
    EXPECT_TRUE(control.getUp(false));
    EXPECT_EQ(control.seatState, AvatarControl::Seated);
    EXPECT_TRUE(control.getUp(true));
    EXPECT_EQ(control.seatState, AvatarControl::GettingUp);
    for (int n = 0; n < 75; ++n)
        control.update(20);
    EXPECT_EQ(control.seatState, AvatarControl::GettingUp);
    control.update(20);
    EXPECT_EQ(control.seatState, AvatarControl::NoSeat);
    EXPECT_FALSE(chair->flags() & 0x4000);
    EXPECT_EQ(chair->getProperty(88), 0);
    EXPECT_FLOAT_EQ(con->stepHeight(), step);
    EXPECT_FALSE(control.getUp(true));
}

// Sitting or lying down slides the body halfway to the seat's hard point, and getting up slides
// it back to a unit short of where it stood, both at 128 units a second whatever the walk's stride.
TEST_F(AvatarControlTest, SittingLyingDownAndGettingUpSlideAt128UnitsASecond)
{
    for (const bool bed : {false, true}) {
        const Vector3 at = con->getPositionRef();
        world.hardPoint = at + Vector3(0.0f, 128.0f, 0.0f);
        Item* seat = makeItem(bed ? 546 : ChairType, 1100, 1000);
        bed ? control.goToBed(seat) : control.takeSeat(seat);
        npcTable[0].positionX = static_cast<std::int32_t>(world.hardPoint.x);
        npcTable[0].positionY = static_cast<std::int32_t>(world.hardPoint.y);
        npcTable[0].positionZ = 0;
        control.onSeatWalkEnded();
        control.update(20);
        const std::int32_t& state = bed ? control.bedState : control.seatState;
        ASSERT_EQ(state, AvatarControl::Seated) << bed;
        struct Slide {
            std::uint32_t ms;
            float y;   // ahead of where the avatar stood
        };
        for (const Slide s : {Slide{250, 32.0f}, Slide{200, 57.6f}, Slide{100, 64.0f}}) {
            runFrames(*con, 1, s.ms);
            EXPECT_NEAR(body.model.y - at.y, s.y, 1e-3f) << bed;
        }
        EXPECT_TRUE(con->isIdle());
        EXPECT_NEAR(body.model.x, at.x, 1e-3f);

        ASSERT_TRUE(control.getUp(true));
        for (const Slide s : {Slide{250, 32.0f}, Slide{250, 0.0f}, Slide{100, -1.0f}}) {
            runFrames(*con, 1, s.ms);
            EXPECT_NEAR(body.model.y - at.y, s.y, 1e-3f) << bed;
        }
        EXPECT_TRUE(con->isIdle());
        for (int n = 0; n < 80; ++n)
            control.update(20);
        EXPECT_EQ(state, AvatarControl::NoSeat) << bed;
    }
}

TEST_F(AvatarControlTest, AWalkEndingAwayFromTheSeatFreesIt)
{
    struct Case {
        std::int32_t x;
        std::int32_t z;
        bool bed;
        bool arrives;
    };
    for (const Case c : {Case{1064, 0, false, false}, Case{1066, 0, false, true}, Case{1100, 17, false, false},
                         Case{1051, 0, true, true}, Case{1049, 0, true, false}}) {
        Item* seat = makeItem(c.bed ? 546 : ChairType, 1100, 1000);
        c.bed ? control.goToBed(seat) : control.takeSeat(seat);
        npcTable[0].positionX = c.x;
        npcTable[0].positionY = 1000;
        npcTable[0].positionZ = c.z;
        npcTable[0].flags |= NPCFlag::TravelEnded;
        control.onSeatWalkEnded();
        const std::int32_t state = c.bed ? control.bedState : control.seatState;
        EXPECT_EQ(state, c.arrives ? AvatarControl::Arrived : AvatarControl::NoSeat) << c.x << " " << c.bed;
        EXPECT_EQ((seat->flags() & 0x4000) != 0, c.arrives) << c.x;
        control.getUp(true);
    }
}

TEST_F(AvatarControlTest, SleepOnMap9RestoresOnceAGameDayAfterEightHours)
{
    Item* bed = makeItem(546, 1100, 1000);
    auto lieDown = [&] {
        control.goToBed(bed);
        npcTable[0].positionX = 1100;
        npcTable[0].positionY = 1000;
        control.onSeatWalkEnded();
        runFrames(*con, 50);   // the last getting-up walk ends
        control.update(20);
        ASSERT_EQ(control.bedState, AvatarControl::Seated);
    };
    auto standUp = [&] {
        control.getUp(true);
        for (int n = 0; n < 80; ++n)
            control.update(20);
        ASSERT_EQ(control.bedState, AvatarControl::NoSeat);
    };
    npcTable[0].maxHitPoints = 100;
    npcTable[0].maxMana = 40;
    struct Step {
        std::int32_t day;        // when the avatar lies down
        std::uint32_t hours;    // slept
        int map;
        bool restores;
    };
    // The first sleep of a game restores only past the first day; a second within a day of the
    // last restoration restores nothing; elsewhere than map 9 nothing is restored.
    const Step steps[] = {
        {0, 9, 9, false}, {1, 7, 9, false}, {1, 9, 9, true}, {1, 14, 9, false}, {3, 9, 4, false}, {3, 9, 9, true},
    };
    for (const Step& s : steps) {
        world.map = s.map;
        world.day = s.day;
        world.time = 100;
        npcTable[0].hitPoints = 10;
        npcTable[0].mana = 1;
        world.restoredSignals = 0;
        lieDown();
        EXPECT_EQ(world.gameSpeed, 200);
        world.time = 100 + s.hours * 540000;
        if (world.time >= DayUnits) {
            world.time -= DayUnits;
            ++world.day;
        }
        control.update(20);
        control.update(20);
        EXPECT_EQ(npcTable[0].hitPoints, s.restores ? 100 : 10) << s.day << " " << s.hours;
        EXPECT_EQ(npcTable[0].mana, s.restores ? 40 : 1);
        EXPECT_EQ(world.restoredSignals, s.restores ? 1 : 0);
        standUp();
        EXPECT_EQ(world.gameSpeed, 1);
        EXPECT_EQ(world.frameRestarts.back(), 66u);
    }
}

TEST_F(AvatarControlTest, EndingTheGameWhileLyingGivesTimeItsNormalSpeed)
{
    Item* bed = makeItem(546, 1100, 1000);
    world.bed = bed;
    control.lieInNearestBed(512);
    EXPECT_EQ(control.bedState, AvatarControl::Seated);
    EXPECT_TRUE(bed->flags() & 0x4000);
    world.gameSpeed = 200;
    control.shutdown();
    EXPECT_EQ(control.bedState, AvatarControl::NoSeat);
    EXPECT_EQ(world.gameSpeed, 1);
    world.gameSpeed = 200;
    control.setControlledObject(avatar);
    control.goToBed(makeItem(546, 1200, 1000));
    ASSERT_EQ(control.bedState, AvatarControl::WalkingThere);
    control.init();
    EXPECT_EQ(world.gameSpeed, 1);
}

// A save taken while the avatar sits or lies keeps the seat: the record read back into a reset
// control (as a load resets it) has it seated on the same chair or lying with time fast, and a
// click stands it up and frees the seat. Damaged records are refused.
TEST_F(AvatarControlTest, ASeatOrBedSavedWhileInUseCarriesOnAfterTheLoad)
{
    for (const bool bed : {false, true}) {
        Item* seat = makeItem(bed ? 546 : ChairType, 1100, 1000);
        bed ? control.goToBed(seat) : control.takeSeat(seat);
        npcTable[0].positionX = 1100;
        npcTable[0].positionY = 1000;
        control.onSeatWalkEnded();
        runFrames(*con, 50);   // the last getting-up walk ends
        control.update(20);
        // The saved handle table keeps the seat's row across the load.
        const ItemHandle kept(seat);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            SaveStreamScope scope(file);
            control.record().write();
            ASSERT_FALSE(SaveStream::error);
        }
        control.reset();
        control.setControlledObject(avatar);
        EXPECT_EQ(world.gameSpeed, 1);
        std::rewind(file);
        AvatarControl::Record saved;
        {
            SaveStreamScope scope(file);
            ASSERT_TRUE(saved.read()) << bed;
        }
        std::fclose(file);
        control.restore(saved);
        const std::int32_t& state = bed ? control.bedState : control.seatState;
        EXPECT_EQ(state, AvatarControl::Seated) << bed;
        EXPECT_EQ(control.interactionItem.get(), seat);
        EXPECT_EQ(world.gameSpeed, bed ? 200 : 1);
        ASSERT_TRUE(control.getUp(true));
        for (int n = 0; n < 80; ++n)
            control.update(20);
        EXPECT_EQ(state, AvatarControl::NoSeat) << bed;
        EXPECT_FALSE(seat->flags() & 0x4000) << bed;
        EXPECT_EQ(world.gameSpeed, 1);
    }

    struct Damage {
        std::size_t at;       // the word changed
        std::uint32_t word;   // its new value; cut there when ~0
    };
    for (const Damage d : {Damage{0, 2}, Damage{3, 5}, Damage{4, 0xFFFFFFFF - 1}, Damage{2, 0x80000000},
                           Damage{6, ~0u}}) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            SaveStreamScope scope(file);
            AvatarControl::Record{}.write();
        }
        std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        if (d.word == ~0u)
            bytes.resize(d.at * 4);
        else
            std::memcpy(bytes.data() + d.at * 4, &d.word, 4);
        std::fclose(file);
        file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        AvatarControl::Record read;
        SaveStreamScope scope(file);
        EXPECT_FALSE(read.read()) << d.at;
        EXPECT_TRUE(SaveStream::error);
        std::fclose(file);
    }
}
