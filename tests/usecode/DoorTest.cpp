// Doors and gates: locks and keys, both wings of a double door moving together, the closing timer
// and the saved records of the door processes.

#include "TriggerFixture.h"

#include "core/ProcessTable.h"
#include "core/ScalarMath.h"
#include "scene/Element.h"
#include "talk/GlobalFlags.h"
#include "tests/support/ProcessBytes.h"
#include "usecode/AutomaticDoorTimer.h"
#include "usecode/CloseDoorUsecode.h"
#include "usecode/DoorUsecode.h"
#include "usecode/OpenDoorUsecode.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr int leftType = 1096;
constexpr int rightType = 1097;
constexpr int gateType = 971;
constexpr int keyType = 573;
constexpr int bagType = 900;
constexpr int userType = 901;
// A key fits when its tag equals the door's; the tests add a key of tag 6 that must not.
constexpr std::uint16_t doorTag = 5;
// Story flags the doors' trigger scripts 0 and 1 raise.
constexpr int openedFlag = 1;
constexpr int closedFlag = 2;

// Sets up a double door with real extents, so that the wings can find each other and the doorway
// has a width. Doors are used through the dispatcher, and the swings and closing timers then run
// frame by frame.
class DoorTest : public TriggerFixture {
protected:
    DoorTest()
    {
        handlers = buildUsecodeTables();
        // Bit 9 is set beside the flag number: 513 raises the opened flag, 514 the closed one.
        startSystem({{1, {cmd(13, 0, 0, openedFlag | 1 << 9)}}, {2, {cmd(13, 0, 0, closedFlag | 1 << 9)}}});
        // Wings 100 wide, hinged at their origin: the left one reaches +x, the right one -x.
        leftModel.minimum = Vector3(0, -6, 0);
        leftModel.maximum = Vector3(100, 6, 200);
        rightModel.minimum = Vector3(-100, -6, 0);
        rightModel.maximum = Vector3(0, 6, 200);
        avatarModel.radius = 30.0f;
        world.step = 100;
    }
    // Ends the swings and timers while the world and the models they work on still exist, then
    // readies the table for the next test.
    ~DoorTest() override
    {
        killAllProcesses();
        initProcessTable();
    }

    // Makes a door with script 1 in slot 0 and script 2 in slot 1. Types other than the right
    // wing, the gate included, get the left model.
    Item* wing(int type, WorldPoint at, std::uint32_t flags = 0)
    {
        Item* item = itemWithScript(type, doorTag, 0, 1, at);
        // The slot 1 id goes into the upper 16 bits: 1 | 2 << 16 = 0x20001.
        world.setProperty(item, 62, world.getProperty(item, 62) | 2 << 16);
        item->setFlags(item->flags() | flags);
        world.elements[item] = type == rightType ? &rightModel : &leftModel;
        return item;
    }
    // The double door: the left wing at (1000, 1000), the right one 200 further east.
    void doubleDoor(std::uint32_t flags = 0)
    {
        // The left wing covers x from 1000 to 1100 and the right one from 1100 to 1200, so closed
        // they meet in the middle. The difference in height must not keep them from pairing.
        left = wing(leftType, {1000, 1000, 0}, flags);
        right = wing(rightType, {1200, 1000, 40}, flags);   // on higher ground
    }
    // Stands far from the doors, so it blocks no doorway unless a test moves it there.
    Item* makeUser()
    {
        Item* user = world.add(userType, {5000, 5000, 0});
        world.avatarItem = user;
        world.elements[user] = &avatarModel;
        return user;
    }
    void use(Item* door, Item* user) { sendUsecodeEvent(door, usecodeEvent::Use, user, 0, 0); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runProcesses();
    }
    static bool isOpen(const Item* door) { return (door->flags() & door::flagOpen) != 0; }
    float angle(const Item* door) { return door::currentAngle(door, door::PlusZ); }

    std::vector<UsecodeHandler> handlers;
    Element leftModel, rightModel, avatarModel;
    Item* left = nullptr;
    Item* right = nullptr;
};

// One use of the left wing has to settle both: lock, swing and end state are checked on the pair.
TEST_F(DoorTest, UsingADoorAnswersItsLockKeyAndState)
{
    struct Case {
        const char* what;
        bool locked;
        bool withKey;
        bool startOpen;
        const char* message;
        bool endsOpen;
        // A door that is not open runs script 0 even if it stays locked; an open one runs script
        // 1.
        int trigger;   // the story flag the door's trigger script raised
    };
    const Case cases[] = {
        {"locked without its key", true, false, false, "The door is locked.", false, openedFlag},
        {"locked with its key in a bag", true, true, false, "You unlock the doors.", true, openedFlag},
        {"closed and unlocked", false, false, false, nullptr, true, openedFlag},
        {"open", false, false, true, nullptr, false, closedFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        killAllProcesses();
        // The wings are still null in the first round. Later the old pair has to go, or the new
        // doors would stand on top of it.
        for (Item* old : {left, right, world.avatarItem})
            if (old)
                world.destroy(old);
        GlobalFlags::clear();
        world.messages.clear();
        world.containerRefreshes = 0;
        doubleDoor(c.locked ? door::flagLocked : 0);
        Item* user = makeUser();
        Item* key = nullptr;
        if (c.withKey) {
            Item* bag = world.add(bagType, {0, 0, 0}, Item::flagContained);
            key = world.add(keyType, {0, 0, 0}, Item::flagContained, doorTag);
            // Has tag 6 and lies ahead of the bag, so the search must go past it and into the bag
            // to find the key of tag 5.
            Item* otherKey = world.add(keyType, {0, 0, 0}, Item::flagContained, doorTag + 1);
            world.contents[user] = {otherKey, bag};
            world.contents[bag] = {key};
        }
        // The door is opened by a real use, so both wings and their processes are in the state a
        // player would leave. That use raised the opened flag, hence the clearing afterwards.
        if (c.startOpen) {
            use(left, user);
            frames(30);
            ASSERT_TRUE(isOpen(left) && isOpen(right));
            GlobalFlags::clear();
        }

        use(left, user);
        EXPECT_EQ(GlobalFlags::get(c.trigger), 1);
        if (c.message) {
            ASSERT_FALSE(world.messages.empty());
            EXPECT_EQ(world.messages.back(), c.message);
        }
        frames(30);
        EXPECT_EQ(isOpen(left), c.endsOpen);
        EXPECT_EQ(isOpen(right), c.endsOpen);
        // The left wing turns about -z, the right one about +z: a quarter turn each from closed.
        EXPECT_NEAR(std::fabs(angleDifference(angle(left), 0.0f)), c.endsOpen ? pi / 2 : 0.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(angleDifference(angle(right), 0.0f)), c.endsOpen ? pi / 2 : 0.0f, 1e-3f);
        if (c.endsOpen) {
            // From closed, the left wing turns by -90 degrees and the right by +90, which is 180
            // apart. As one reaches to +x and the other to -x, both end up pointing to -y.
            EXPECT_NEAR(std::fabs(angleDifference(angle(left), angle(right))), pi, 1e-3f)
                << "the wings open the same way";
        }
        // Joining the flags of both wings shows whether either is still locked, although the key
        // was used on the left one alone.
        EXPECT_EQ((left->flags() | right->flags()) & door::flagLocked, c.locked && !c.withKey ? door::flagLocked : 0u);
        if (key) {
            EXPECT_TRUE(world.state(key).destroyed) << "the key is used up";
            EXPECT_EQ(world.containerRefreshes, 1);
        }
    }
}

TEST_F(DoorTest, AGateSaysGateAndAFixedDoorStaysPut)
{
    Item* gate = wing(gateType, {3000, 3000, 0}, door::flagLocked);
    use(gate, makeUser());
    ASSERT_FALSE(world.messages.empty());
    EXPECT_EQ(world.messages.back(), "The gate is locked.");

    // This door has no user and no lock, so the fixed flag is what stops it. The angle property
    // staying 0 shows that no swing was prepared.
    Item* fixed = wing(leftType, {4000, 4000, 0}, door::flagFixed);
    use(fixed, nullptr);
    frames(30);
    EXPECT_FALSE(isOpen(fixed));
    EXPECT_EQ(world.getProperty(fixed, door::closedAngleProperty), 0);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the message and ignores the rest.
    EXPECT_EQ(world.messages.back().rfind("Doors that have their fixed flag set", 0), 0u);
}

TEST_F(DoorTest, AnOpenDoorClosesItselfUnlessTheAvatarStandsInTheDoorway)
{
    doubleDoor();
    Item* user = makeUser();
    // Between the hinges at x 1000 and 1200; with its radius of 30 the avatar covers 1120 to 1180.
    world.state(user).position = {1150, 1000, 0};   // in the doorway
    use(left, user);
    // 2 s are enough for both wings to open, and a timer is then waiting on each of them.
    frames(20);
    ASSERT_TRUE(isOpen(left) && isOpen(right));
    auto* timer = dynamic_cast<AutomaticDoorTimer*>(findItemProcess(left, AutomaticDoorTimer::type));
    ASSERT_NE(timer, nullptr);
    EXPECT_NE(findItemProcess(right, AutomaticDoorTimer::type), nullptr);

    frames(320);   // 30 s of game time and more
    EXPECT_TRUE(isOpen(left)) << "the avatar stands in the doorway";
    EXPECT_GE(timer->delay(), AutomaticDoorTimer::defaultDelay + AutomaticDoorTimer::waitStep);
    // A blocked timer adds whole steps to its delay, and the default is itself a multiple of the
    // step, so the remainder stays exactly 0.
    EXPECT_EQ(std::fmod(timer->delay(), AutomaticDoorTimer::waitStep), 0.0f);

    world.state(user).position = {5000, 5000, 0};
    // 8 s leave room for the current wait to run out and for both wings to swing shut.
    frames(80);
    EXPECT_FALSE(isOpen(left));
    EXPECT_FALSE(isOpen(right));
    EXPECT_EQ(GlobalFlags::get(closedFlag), 0) << "the timer closes without the use trigger";
    EXPECT_EQ(findItemProcess(left, AutomaticDoorTimer::type), nullptr);
    EXPECT_EQ(findItemProcess(right, AutomaticDoorTimer::type), nullptr);
}

TEST_F(DoorTest, DoorProcessesComeBackFromTheirRecords)
{
    doubleDoor();
    use(left, makeUser());
    // After 200 ms the left wing carries two processes at once, the swing and its closing timer,
    // and the search by type tells them apart.
    frames(2);   // mid-swing
    auto* opening = dynamic_cast<OpenDoorUsecode*>(findItemProcess(left, OpenDoorUsecode::type));
    auto* timer = dynamic_cast<AutomaticDoorTimer*>(findItemProcess(left, AutomaticDoorTimer::type));
    ASSERT_NE(opening, nullptr);
    ASSERT_NE(timer, nullptr);

    // Saves, loads into a fresh object and saves again; equal bytes show that no saved field was
    // lost. The record is returned so that the caller can alter it.
    const auto roundTrip = [](Process& process, Process& fresh) {
        const std::vector<std::uint8_t> bytes = testsupport::savedProcess(process);
        EXPECT_EQ(testsupport::loadProcess(fresh, bytes), 1) << process.getName();
        EXPECT_EQ(testsupport::savedProcess(fresh), bytes) << process.getName();
        return bytes;
    };
    // The copies must not take pids or enter the table, where the real processes of this door are
    // still running.
    setProcessRegistrationEnabled(false);
    OpenDoorUsecode openCopy;
    AutomaticDoorTimer timerCopy;
    CloseDoorUsecode closeCopy;
    AutomaticDoorTimer refused;
    setProcessRegistrationEnabled(true);
    roundTrip(*opening, openCopy);
    EXPECT_EQ(openCopy.getState(), opening->getState());
    std::vector<std::uint8_t> timerBytes = roundTrip(*timer, timerCopy);
    EXPECT_EQ(timerCopy.door().get(), left);
    // The delay is the full waiting time, not what remains of it, so the 200 ms already passed
    // leave it at the default.
    EXPECT_EQ(timerCopy.delay(), AutomaticDoorTimer::defaultDelay);

    // Another version of the timer's layer is refused.
    const std::size_t version = timerBytes.size() - 12;
    timerBytes[version] = 1;
    EXPECT_EQ(testsupport::loadProcess(refused, timerBytes), 0);
}

} // namespace
