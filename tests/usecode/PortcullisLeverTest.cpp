// Portcullises, levers and use buttons over game time: steps, speeds, toggles and interruptions,
// the fast-area placement and the saved records of their processes.

#include "MechanismFixture.h"

#include "core/RegistryManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/AnimatePortcullisProcess.h"
#include "usecode/DelayedItemTeleport.h"
#include "usecode/LeverAnimationProcess.h"
#include "usecode/NewItemMover.h"
#include "usecode/PortcullisUsecode.h"
#include "usecode/UseButtonProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/WorldSoundSink.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The closed height given to the lifting gates; expected heights are written as offsets from it.
constexpr int base = 1000;
// The bit in an item's flags that marks a gate or lever as open.
constexpr std::uint32_t open = 0x4000;

// Drives gates and levers the way the game does: a test sends an event to an item, the usecode
// starts a process for it, and running frames lets that process move the item. Results are read
// from the item's flags and position, since the process is gone once it has finished.
class PortcullisLeverTest : public MechanismFixture {
protected:
    Item* portcullisAt(int z, std::uint32_t flags = 0)
    {
        Item* gate = world.add(portcullis::liftingType, {500, 500, static_cast<std::int16_t>(z)}, 0x10 | flags);
        // The closed height is stored apart from the position, so a gate placed at base + 124
        // still knows how far down it has to go.
        world.setProperty(gate, AnimatePortcullisProcess::closedHeightProperty, base);
        return gate;
    }
    int z(const Item* item) { return world.position(item).z; }
    // Frames until the item's process ends (at most limit); the count.
    int framesUntilStill(const Item* item, std::uint32_t movingFlag, int limit = 2000)
    {
        // Counts calls of runProcesses(), not milliseconds; the two agree only when world.step is
        // 1. If the flag is already clear the answer is 0.
        int n = 0;
        while ((item->flags() & movingFlag) && n < limit) {
            runProcesses();
            ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(PortcullisLeverTest, PortcullisOpensInThirtyNineStepsAtEachSpeed)
{
    struct Case {
        int arg;
        std::uint32_t interval;
    };
    // The argument picks the time between steps: 0 gives 100 ms, 2 gives 50, 4 gives 33 and 6
    // gives 25. Each case uses a new gate, as the former one is left open.
    for (const Case& c : {Case{0, 100}, Case{2, 50}, Case{4, 33}, Case{6, 25}}) {
        Item* gate = portcullisAt(base);
        // With a step of 1 ms the number of frames is the time in milliseconds, so the interval
        // can be checked exactly.
        world.step = 1;
        send(gate, usecodeEvent::Trigger, nullptr, c.arg, 0);
        frames(3); // start, prepare, the opening sound's wait
        EXPECT_TRUE(gate->flags() & AnimatePortcullisProcess::flagMoving) << c.arg;
        // The slowest gate needs 39 x 100 = 3900 frames, more than the default limit of 2000.
        const int ms = framesUntilStill(gate, AnimatePortcullisProcess::flagMoving, 10000);
        EXPECT_EQ(static_cast<std::uint32_t>(ms), 39 * c.interval) << c.arg;
        EXPECT_EQ(z(gate), base + 124) << c.arg;
        EXPECT_TRUE(gate->flags() & open) << c.arg;
    }
}

TEST_F(PortcullisLeverTest, PortcullisClosesToBasePlusThreeAndToggles)
{
    world.step = 100;
    Item* gate = portcullisAt(base + 124, open);
    send(gate, usecodeEvent::Trigger, nullptr, 0x10, 0); // toggle: open, so close
    frames(2);
    framesUntilStill(gate, AnimatePortcullisProcess::flagMoving);
    // Closing stops 3 above the stored base, so the next opening starts from there and not from
    // base.
    EXPECT_EQ(z(gate), base + 3);
    EXPECT_FALSE(gate->flags() & open);

    // From base + 3 the opening takes 38 steps without the "Open" sound and ends at base + 121.
    send(gate, usecodeEvent::Trigger, nullptr, 0x10, 0);
    frames(2);
    auto* running = dynamic_cast<AnimatePortcullisProcess*>(findItemProcess(gate, AnimatePortcullisProcess::type));
    ASSERT_NE(running, nullptr);
    // Two frames are enough to reach the Move stage, and no step has been taken yet: all 38 are
    // still to come.
    EXPECT_EQ(running->stepsLeft(), 38);
    EXPECT_EQ(running->stage(), AnimatePortcullisProcess::Move);
    framesUntilStill(gate, AnimatePortcullisProcess::flagMoving);
    EXPECT_EQ(z(gate), base + 121);
    EXPECT_TRUE(gate->flags() & open);

    // Opening an open portcullis fails in its preparation without moving it.
    send(gate, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(3);
    // Argument 0 asks for opening and does not toggle, so a gate that is already open stays at the
    // same height and the moving flag is clear again.
    EXPECT_EQ(z(gate), base + 121);
    EXPECT_FALSE(gate->flags() & AnimatePortcullisProcess::flagMoving);
}

TEST_F(PortcullisLeverTest, AClearedMovingFlagStopsThePortcullisWhereItStands)
{
    world.step = 100;
    Item* gate = portcullisAt(base);
    send(gate, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(13); // three set-up frames, then ten steps
    const int stopped = z(gate);
    // Shows that the gate was under way before the flag is cleared; without this, a gate that
    // never started would pass the checks below.
    EXPECT_GT(stopped, base);
    // The flag works as a request to go on: the process looks at it as it runs and ends when
    // something else has cleared it.
    gate->setFlags(gate->flags() & ~AnimatePortcullisProcess::flagMoving);
    frames(5);
    EXPECT_EQ(z(gate), stopped);
    EXPECT_TRUE(gate->flags() & open) << "counts as open by its direction";
    EXPECT_EQ(findItemProcess(gate, AnimatePortcullisProcess::type), nullptr);
}

TEST_F(PortcullisLeverTest, EnteringTheFastAreaPutsPortcullisesInPlaceNextFrame)
{
    // This gate has no stored closed height, so the event must take it from the position: 700 is
    // saved at once, and the open gate is then raised to 700 + 124 = 824.
    Item* fresh = world.add(portcullis::liftingType, {0, 0, 700}, 0x10 | open);
    send(fresh, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(world.getProperty(fresh, 61), 700);
    EXPECT_EQ(z(fresh), 700) << "moved on the next frame";
    frames(1);
    EXPECT_EQ(z(fresh), 824);

    // Sliding: the direction bits and the item's turn choose the offset.
    struct Case {
        std::uint32_t bits;
        Vector3 offset;
    };
    // Bit 0x10000 chooses sideways travel and 0x8000 reverses the direction. The distance is 180
    // except downwards, where it is 240.
    for (const Case& c : {Case{0, {0, 0, 180}}, Case{0x8000, {0, 0, -240}}, Case{0x10000, {180, 0, 0}},
                          Case{0x18000, {-180, 0, 0}}}) {
        Item* slider = world.add(portcullis::slidingType, {2000, 3000, 400}, 0x10 | open | c.bits);
        send(slider, usecodeEvent::FastArea, nullptr, 1, 0);
        frames(1);
        const WorldPoint at = world.position(slider);
        EXPECT_EQ(at.x, 2000 + static_cast<int>(c.offset.x)) << c.bits;
        EXPECT_EQ(at.z, 400 + static_cast<int>(c.offset.z)) << c.bits;
        // Properties hold integers, so the closed x is stored as the bits of a float and has to be
        // cast back to be compared.
        EXPECT_EQ(std::bit_cast<float>(world.getProperty(slider, portcullis::closedX)), 2000.0f);
    }
    Item* turned = world.add(portcullis::slidingType, {0, 0, 0}, 0x10 | 0x18000);
    // A quarter turn about z carries the offset (-180, 0, 0) to (0, -180, 0), so the gate slides
    // along its own axis and not the world's. The cosine of the rounded angle is not exactly 0,
    // hence the tolerance.
    world.state(turned).orientation = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 3.14159265f / 2.0f);
    const Vector3 offset = portcullis::slideOffset(turned);
    EXPECT_NEAR(offset.x, 0.0f, 1e-3f);
    EXPECT_NEAR(offset.y, -180.0f, 1e-3f);
}

TEST_F(PortcullisLeverTest, SlidingPortcullisIgnoresTriggersWhileItsMoverRuns)
{
    Item* slider = world.add(portcullis::slidingType, {0, 0, 0}, 0x10 | 0x8000);
    // The event and one frame come first, so that the closed place is recorded before a trigger
    // has to work out where to slide.
    send(slider, usecodeEvent::FastArea, nullptr, 1, 0);
    frames(1);
    // Code 2 toggles: the closed gate is marked open as soon as its mover starts, before it has
    // arrived.
    send(slider, usecodeEvent::Trigger, nullptr, 2, 0);
    EXPECT_TRUE(slider->flags() & portcullis::flagSliding);
    EXPECT_TRUE(slider->flags() & open);
    auto* mover = dynamic_cast<NewItemMover*>(findItemProcess(slider, NewItemMover::type));
    ASSERT_NE(mover, nullptr);
    EXPECT_STREQ(mover->getName(), "opensportcullis");
    // A second toggle would clear the open flag if it were taken, so the flag staying set proves
    // that it was ignored.
    send(slider, usecodeEvent::Trigger, nullptr, 2, 0);
    EXPECT_TRUE(slider->flags() & open) << "the second trigger does nothing";
    // Ends the move by hand instead of running frames; this clears the sliding flag and lets
    // triggers through again.
    finishPortcullisMove(mover, 1, 0, 0);
    EXPECT_FALSE(slider->flags() & portcullis::flagSliding);
    send(slider, usecodeEvent::Trigger, nullptr, 3, 0);
    EXPECT_FALSE(slider->flags() & portcullis::flagSliding) << "code 3 does nothing";
    // Code 1 closes, and the open flag falls at once without waiting for the mover.
    send(slider, usecodeEvent::Trigger, nullptr, 1, 0);
    EXPECT_FALSE(slider->flags() & open);
}

namespace {

// The sliding portcullis's item sounds, as "category loop" or "stop".
std::vector<std::string>* slidingPortcullisSounds = nullptr;

} // namespace

TEST_F(PortcullisLeverTest, SlidingPortcullisSoundsLoopUntilItsMoverEnds)
{
    std::vector<std::string> heard;
    // The hooks capture nothing and write through this pointer to the local vector, so it must be
    // set before they are installed.
    slidingPortcullisSounds = &heard;
    WorldSoundSink::Hooks hooks;
    hooks.playItemSound = [](Item*, const char* category, const char*, bool loop) {
        slidingPortcullisSounds->push_back(std::string(category) + (loop ? " loop" : " once"));
        return true;
    };
    hooks.stopItemSound = [](Item*) { slidingPortcullisSounds->push_back("stop"); };
    WorldSoundSink::install(hooks);
    Item* slider = world.add(portcullis::slidingType, {0, 0, 0}, 0x10);
    send(slider, usecodeEvent::FastArea, nullptr, 1, 0);
    frames(1);
    // Code 0 opens the gate and code 1 closes it again, so the second pass starts from what the
    // first one left.
    for (int code : {0, 1}) {
        send(slider, usecodeEvent::Trigger, nullptr, code, 0);
        ASSERT_NE(findItemProcess(slider, NewItemMover::type), nullptr) << code;
        for (int n = 0; n < 1000 && (slider->flags() & portcullis::flagSliding); ++n)
            frames(1);
        EXPECT_FALSE(slider->flags() & portcullis::flagSliding) << code;
    }
    // The hooks are taken out before the pointer is cleared, as a sound played in between would
    // write through null.
    WorldSoundSink::uninstall();
    slidingPortcullisSounds = nullptr;
    // The exact order matters: each loop is stopped once, before the next one begins, so no sound
    // runs on after its mover.
    EXPECT_EQ(heard, (std::vector<std::string>{"Open loop", "stop", "Close loop", "stop"}));
}

namespace {

// Adds a small model of two nodes, a root and a handle below it. The lever process turns the
// handle node and the tests read its angle back from the same node.
class LeverTest : public PortcullisLeverTest {
protected:
    LeverTest()
    {
        // Ties the name Sect_1 to id 41, the nameId given to the handle below, so that the node
        // can be found by name.
        registry.loadText("41 Sect_1\n");
        auto* root = new ElementInstance();
        root->nameId = 1;
        handle = new ElementInstance();
        handle->nameId = 41;
        handle->parentNameId = 1;
        EXPECT_TRUE(model.addNode(root));
        EXPECT_TRUE(model.addNode(handle));
    }
    Item* lever(std::uint32_t flags = 0)
    {
        Item* made = world.add(1022, {0, 0, 0}, 0x10 | flags);
        // Every lever made here shares one model and so one handle; a test that uses several must
        // put the handle back between them.
        world.elements[made] = &model;
        return made;
    }
    int handleAngle() const
    {
        // The w of a rotation is the cosine of half its angle: at 60 degrees w is 0.866, acos
        // gives 30 degrees and doubling gives 60. Rounding can push w just above 1, where acos has
        // no answer, hence the min. The direction of the turn is lost.
        return static_cast<int>(std::lround(2.0 * std::acos(std::min(1.0f, handle->getOrientation().w)) * 57.2957795));
    }

    RegistryManager registry;
    Element model;
    ElementInstance* handle = nullptr;
};

} // namespace

TEST_F(LeverTest, UsingALeverSwingsItOpenAndFiresAtTheEnd)
{
    Item* pull = lever();
    send(pull, usecodeEvent::Use, avatar(), 0, 0);
    // 16 ms at 0.2 degrees a millisecond are 3.2 degrees, shown as 3.
    EXPECT_EQ(handleAngle(), 3) << "the first step runs at once";
    // Starts at 1 because sending the event has already run the first step.
    int n = 1;
    while (!(pull->flags() & open) && n < 100) {
        runProcesses();
        ++n;
    }
    EXPECT_EQ(n, 19) << "60 degrees at 0.2 a millisecond: 300 ms, in frames of 16 ms";
    EXPECT_EQ(handleAngle(), 60);
    EXPECT_EQ(firedOn(pull), (std::vector<int>{0}));

    // arg 0 on an open lever does nothing; arg 1 swings it back without triggers.
    send(pull, usecodeEvent::Trigger, nullptr, 0, 0);
    EXPECT_EQ(findItemProcess(pull, LeverAnimationProcess::type), nullptr);
    send(pull, usecodeEvent::Trigger, nullptr, 1, 0);
    // 25 frames are 400 ms, enough for the 300 ms swing back.
    frames(25);
    EXPECT_EQ(handleAngle(), 0);
    EXPECT_FALSE(pull->flags() & open);
    EXPECT_EQ(firedOn(pull).size(), 1u);
}

// The swing takes 300 ms of game time however the frames divide it: frames shorter than a degree's
// 5 ms add up, and a save between them keeps what they added.
TEST_F(LeverTest, ASwingTakesItsTimeAtAnyFrameLengthAndAcrossASave)
{
    // The steps lie on both sides of the 5 ms a degree takes, and some do not divide 300, so time
    // lost or gained by rounding would show.
    for (const std::uint32_t step : {1u, 2u, 4u, 7u, 10u, 16u, 50u, 250u}) {
        for (const bool saving : {false, true}) {
            // The handle still stands at 60 degrees from the former pass, as the model is shared.
            handle->setOrientation(Quaternion::identity);
            Item* pull = lever();
            const ItemHandle keep(pull);
            world.step = step;
            send(pull, usecodeEvent::Use, nullptr, 0, 0);
            // Counts the step already taken when the event was sent.
            std::uint32_t ms = step;
            while (!(pull->flags() & open) && ms < 1000) {
                if (auto* swing = dynamic_cast<LeverAnimationProcess*>(findItemProcess(pull, LeverAnimationProcess::type));
                    swing && saving) {
                    // The bytes are taken before the kill, which leaves swing pointing at nothing.
                    // From then on only the restored process can finish the swing, so any time
                    // that is not saved would make it late.
                    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*swing);
                    killAllProcesses();
                    ASSERT_NE(restored<LeverAnimationProcess>(bytes), nullptr) << step;
                }
                runProcesses();
                ms += step;
            }
            EXPECT_GE(ms, 300u) << step << (saving ? " saved every frame" : "");
            // The swing may overrun by less than one frame, or less than one degree's 5 ms if
            // frames are shorter. Steps of 7 ms end at 301 and steps of 250 ms at 500.
            EXPECT_LT(ms, 300u + std::max(step, 5u)) << step << (saving ? " saved every frame" : "");
            EXPECT_EQ(handleAngle(), 60) << step;
            killAllProcesses();
        }
    }
}

TEST_F(LeverTest, AnOpenLeverShowsItsHandleOnEnteringAndAMissingNodeEndsTheSwing)
{
    Item* pull = lever(open);
    send(pull, usecodeEvent::FastArea, nullptr, 1, 0);
    // No frame is run between the event and this check: the handle is put at 60 degrees directly,
    // without a swing.
    EXPECT_EQ(handleAngle(), 60);

    // A model without nodes has no handle to turn, so the process must end without marking the
    // lever open.
    Element bare;
    Item* broken = world.add(1022, {0, 0, 0}, 0x10);
    world.elements[broken] = &bare;
    send(broken, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(findItemProcess(broken, LeverAnimationProcess::type), nullptr);
    EXPECT_FALSE(broken->flags() & open);
}

TEST_F(PortcullisLeverTest, ButtonsFireOnceAndRestoreTheirLookAfterTwoSeconds)
{
    world.step = 100;
    Item* button = world.add(2394, {0, 0, 0});
    send(button, usecodeEvent::Use, nullptr, 0, 0);
    // The second press comes while the first is still being shown, and it fires the triggers all
    // the same.
    send(button, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(firedOn(button), (std::vector<int>{0, 0}));
    // The press counts its first 100 ms when it is sent, so 18 frames bring it to 1900 ms and the
    // next one to 2000.
    frames(18);
    EXPECT_NE(findItemProcess(button, UseButtonProcess::type), nullptr);
    frames(1);
    EXPECT_EQ(findItemProcess(button, UseButtonProcess::type), nullptr) << "ends at 2000 ms";
    world.removeFromFastArea(button);
    send(button, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(firedOn(button).size(), 3u) << "a button that is not shown still fires";
}

// Saved mid-run and loaded, each process finishes as the one that ran on.
TEST_F(PortcullisLeverTest, SavedProcessesFinishTheSameWay)
{
    world.step = 100;
    Item* gate = portcullisAt(base);
    send(gate, usecodeEvent::Trigger, nullptr, 2, 0);
    frames(8);
    auto* running = dynamic_cast<AnimatePortcullisProcess*>(findItemProcess(gate, AnimatePortcullisProcess::type));
    ASSERT_NE(running, nullptr);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*running);
    const ItemHandle keep(gate);
    killAllProcesses();
    auto* loaded = restored<AnimatePortcullisProcess>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(testsupport::savedProcess(*loaded), bytes);
    // The process stops as soon as this flag is missing, and framesUntilStill() would then count
    // no frames at all, so the flag is set before going on.
    gate->setFlags(gate->flags() | AnimatePortcullisProcess::flagMoving);
    framesUntilStill(gate, AnimatePortcullisProcess::flagMoving);
    EXPECT_EQ(z(gate), base + 124);

    // Fields a run never leaves, which would keep the step loop going for billions of turns or
    // move the gate beyond its lift, are refused. From the end: 4 zeros, stage, reserved, base
    // height, offset, steps left, step, interval.
    const auto at = [&](std::size_t fromEnd) { return bytes.size() - fromEnd; };
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } damaged[] = {
        {"steps left negative", at(36), 0x80000000u},
        {"steps left beyond the lift", at(36), 0x7FFFFFFFu},
        {"no interval", at(44), 0},
        {"interval of a month", at(44), 0x7FFFFFFFu},
        {"offset beyond the lift", at(32), 0x7F7FFFFFu},
        {"step beyond a rise", at(40), 0x4F000000u},
        {"base height beyond the world", at(28), 0x7FFFFFFFu},
    };
    // Each record has one damaged word and is otherwise the one that loaded above, so the refusal
    // is due to that word. For float fields the value is a bit pattern: 0x7F7FFFFF is the largest
    // finite float and 0x4F000000 is 2147483648.
    for (const auto& c : damaged) {
        std::vector<std::uint8_t> record = bytes;
        std::memcpy(record.data() + c.at, &c.value, 4);
        EXPECT_EQ(restored<AnimatePortcullisProcess>(record), nullptr) << c.what;
    }

    // The teleport's record has no process part.
    auto* teleport = new DelayedItemTeleport(ItemHandle(gate), WorldPoint(7, 8, 9), 0);
    const std::vector<std::uint8_t> jump = testsupport::savedProcess(*teleport);
    // The first teleport is removed before it can run, so the move checked below can only come
    // from the restored one.
    killAllProcesses();
    EXPECT_EQ(jump.size(), 4u + 4u + 12u + 4u + 16u);
    auto* back = restored<DelayedItemTeleport>(jump);
    ASSERT_NE(back, nullptr);
    frames(1);
    EXPECT_EQ(world.position(gate), WorldPoint(7, 8, 9));

    // A record naming a row outside the table is refused.
    std::vector<std::uint8_t> stale = jump;
    // Bytes 4 and 5 are the low half of the record's second word, the item's row; together they
    // now read 0xFFFF.
    stale[4] = 0xFF;
    stale[5] = 0xFF;
    EXPECT_EQ(restored<DelayedItemTeleport>(stale), nullptr);
    std::vector<std::uint8_t> otherVersion = jump;
    // The first word is the version; raising it from 0 to 1 is the only change.
    otherVersion[0] = 1;
    EXPECT_EQ(restored<DelayedItemTeleport>(otherVersion), nullptr);
}

TEST_F(LeverTest, SavedLeverAndButtonFinishTheSameWay)
{
    Item* pull = lever();
    send(pull, usecodeEvent::Use, nullptr, 0, 0);
    // With the step run at the start this makes six steps, 96 ms or about 19 degrees, so the save
    // falls in the middle of the swing.
    frames(5);
    auto* swing = dynamic_cast<LeverAnimationProcess*>(findItemProcess(pull, LeverAnimationProcess::type));
    ASSERT_NE(swing, nullptr);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*swing);
    const ItemHandle keep(pull);
    killAllProcesses();
    auto* loaded = restored<LeverAnimationProcess>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->targetAngle(), 60);
    // About 204 ms remain and 30 frames give 480, so the swing has time to end.
    frames(30);
    EXPECT_TRUE(pull->flags() & open);
    // A single entry shows that the triggers fire at the end of the swing, and are not fired again
    // because of the load.
    EXPECT_EQ(firedOn(pull), (std::vector<int>{0}));

    world.step = 500;
    Item* button = world.add(2394, {0, 0, 0});
    send(button, usecodeEvent::Use, nullptr, 0, 0);
    auto* press = dynamic_cast<UseButtonProcess*>(findItemProcess(button, UseButtonProcess::type));
    ASSERT_NE(press, nullptr);
    const std::vector<std::uint8_t> pressed = testsupport::savedProcess(*press);
    const ItemHandle held(button);
    killAllProcesses();
    auto* again = restored<UseButtonProcess>(pressed);
    ASSERT_NE(again, nullptr);
    // The press had counted one step of 500 ms when it was saved; three more frames bring it to
    // the 2000 ms at which it ends.
    EXPECT_EQ(again->elapsed(), 500u);
    frames(3);
    EXPECT_EQ(findItemProcess(button, UseButtonProcess::type), nullptr);
    std::vector<std::uint8_t> wrong = pressed;
    wrong[wrong.size() - 24] = 2; // the layer's version
    EXPECT_EQ(restored<UseButtonProcess>(wrong), nullptr);
}
