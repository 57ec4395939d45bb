/*
 * Drives an AvatarControl without the game around it: input events go in through command handlers
 * or button calls, and moves, walks, turns and triggers come out as plain records to compare.
 * SetUp builds a small terrain world, binds a recording controller to a body on it, gives NPC 0 a
 * combatant and then starts the control against the fake world. A test sets the fake world's
 * fields, sends events with key() and reads one control step's moves through frame(). Item store,
 * process table, lookups and tick source are shared static state, so TearDown has to put them back
 * for the next test.
 */
#pragma once
// The avatar control's test fixture: a movement controller bound to a test terrain, a fake world that
// records walks, turns, triggers and the game speed, and the avatar's combatant.

#include "Gumps/GumpEvent.h"
#include "core/ProcessTable.h"
#include "motion/supports/MovingSupport.h"
#include "npc/AvatarControl.h"
#include "npc/AvatarCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/NPCDataManager.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/NullAvatarControlWorld.h"
#include "tests/support/RecordingSupport.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemServices.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace movetest;

namespace {

// One requested move: kind is a QOMovementCon command constant, run is 0 for walking and 1 for
// running. The defaulted equality lets a test compare whole vectors of moves.
struct Move {
    int kind;
    int run;
    bool operator==(const Move&) const = default;
};

// A controller that records the moves it is asked for, then queues them as usual.
class RecordingCon : public QOMovementCon {
public:
    // note() returns true, so the base call after && still runs and its result is what the control
    // sees.
    bool moveForward(std::int32_t a, std::int32_t run) override { return note(FORWARD, run) && QOMovementCon::moveForward(a, run); }
    bool moveBackward(std::int32_t a, std::int32_t run) override { return note(BACKWARD, run) && QOMovementCon::moveBackward(a, run); }
    bool moveLeft(std::int32_t a, std::int32_t run) override { return note(LEFT, run) && QOMovementCon::moveLeft(a, run); }
    bool moveRight(std::int32_t a, std::int32_t run) override { return note(RIGHT, run) && QOMovementCon::moveRight(a, run); }
    // climb() and jumpTo() stop at the record and do not call the base, so they leave nothing in
    // the controller's queue.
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

using testsupport::RecordingSupport;

// Some fields are inputs a test sets before the control asks for them (mode, held, walking, day);
// others collect what the control did (walks, turns, triggers, gameSpeed).
struct FakeWorld : NullAvatarControlWorld {
    float yaw = 0.0f;
    float pitch = 0.0f;
    Vector3 aim{100.0f, 200.0f, 0.0f};
    int mode = 0;
    bool drag = false;
    bool worldPointer = true;
    // Modifiers down at the moment the control asks. They are separate from the modifiers carried
    // by a key event, so a test can make the two differ.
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
    // Stored by name, so a second init() in the same test replaces a handler instead of adding
    // another.
    void registerCommand(const char* name, CommandHandler handler, int) override { commands[name] = handler; }
    int toggledKeys(const char*) override { return toggled; }
    // The commands with a key down.
    std::set<std::string> keysDown;
    // key() does not touch keysDown; a test that needs a key to count as still down has to set
    // both.
    bool commandKeyDown(const char* name) override { return keysDown.count(name) != 0; }
    bool buttonDown = false;
    bool moveButtonDown() override { return buttonDown; }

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
    // The same hard point serves whichever item is asked about, so a test moves the seat by
    // changing hardPoint, not the item.
    bool seatPoint(Item*, Vector3& point, float& turn) override
    {
        point = hardPoint;
        turn = 0.0f;
        return true;
    }
    // Accepts the walk but moves nothing. A test plays the arrival itself by setting the avatar's
    // position in npcTable and calling onSeatWalkEnded().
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

// The lookup and dispatch lambdas in SetUp capture nothing, so they reach the current test's
// objects through these globals.
RecordingCon* avatarCon = nullptr;
Item* avatarItemForLookup = nullptr;
std::vector<std::pair<Item*, Item*>> used;

// A release carries Repeat and no Press: keyEvent(true) has Press, keyEvent(true, 0, true) has
// Press and Repeat, keyEvent(false) has Repeat alone. A handler therefore cannot take Repeat by
// itself as a sign of auto-repeat.
inline GumpEvent keyEvent(bool down, std::uint32_t modifiers = 0, bool repeat = false)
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
        // A fatal assertion inside a helper returns from that helper only, so the failure has to
        // be checked here before maps is used.
        ASSERT_FALSE(HasFatalFailure());
        currentItemStore = maps[FirstMap]->itemStore();
        // The handle table must use the same store that makeItem() fills, or handles to the test's
        // items would not resolve in it.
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
        // Only event 3 is recorded in used, but each dispatch returns 7, a value a test can
        // recognise when a use's result is passed back.
        ItemServices::get().dispatchEvent = [](Item* item, int event, Item* user, int) {
            if (event == 3)
                used.emplace_back(item, user);
            return 7;
        };
        // The avatar's combatant gives the moves its permission.
        npcTable[0].creatureType = 0;
        npcTable[0].hitPoints = npcTable[0].maxHitPoints = 100;
        ASSERT_NE(combat.createCombatant(0), nullptr);
        // The world has to be in place before init(), which takes the walking default and the
        // toggled keys from it.
        setAvatarControlWorld(&world);
        control.init();
        control.setControlledObject(avatar);
    }

    void TearDown() override
    {
        // The control and the combat system are reset while the world and the controller still
        // exist.
        control.reset();
        combat.reset();
        resetNpcTable();
        setAvatarControlWorld(nullptr);
        ItemServices::get().dispatchEvent = nullptr;
        // Cleared before con.reset() frees the controller, so no lookup can hand out a dangling
        // pointer.
        QOMovementCon::setControllerLookup(nullptr);
        QOMovementCon::setTickSource(nullptr);
        // A test may leave the fast toggle on at 3, and both speed factors outlive the fixture.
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
        // Checked first because operator[] would insert an empty handler for an unknown name, and
        // the call below would then run it.
        ASSERT_TRUE(world.commands.count(name)) << name;
        const GumpEvent event = keyEvent(down, modifiers, repeat);
        world.commands[name](&event);
    }

    // The moves queued by one frame of the control.
    std::vector<Move> frame()
    {
        // Clears first, so a move made directly by a key press, such as a jump, does not show up
        // in the result. Emptying the queue lets the control queue its held direction again; the
        // controller's own frames are not run, so the avatar stays where it is.
        con->moves.clear();
        con->resetCommands(false);
        control.update(20);
        return con->moves;
    }

    NPCDataManager npcs;
    CombatSystem combat;
    // Declared before con, which keeps a pointer to it, so the body is destroyed after the
    // controller.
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
