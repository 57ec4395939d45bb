// The world's fittings that move by themselves: wardrobe doors on their hinges, the valve's quarter
// turn, hanging items swinging and waiting when blocked, and the saved records of their processes.

#include "TriggerFixture.h"

#include "core/RegistryManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "talk/GlobalFlags.h"
#include "usecode/AnimateChestOfFourProcess.h"
#include "usecode/AnimateWardrobeProcess.h"
#include "usecode/FloatingItemProcess.h"
#include "usecode/HangingItem.h"
#include "usecode/SwitchCameraProcess.h"
#include "usecode/UseValveProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemProcessLookup.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace fittingstest {

// Runs the processes that move doors, a valve, hanging items and floating items in the fake world,
// and checks both the poses they give and the records they save. A test adds an item, starts its
// process with a usecode event or by constructing it, then advances time with frames(), where one
// runProcesses call stands for world.step milliseconds. Wardrobe poses are read from the model's
// hinge nodes, those of the valve and the hanging items from world.state, and progress from item
// flags. Record tests save a live process, end it, patch bytes at offsets counted from the
// record's end and load the result.
constexpr int wardrobeType = 2202;
constexpr int valveType = 3414;
constexpr int hangingType = 2593; // a kind of 589 without defaults of its own
constexpr int leftHinge = 41;
constexpr int rightHinge = 42;
constexpr int usedFlag = 1;

// Gives each type itself as base, which ends its chain at once, except the hanging type, which
// resolves to HangingItem::rootType. The table must stay longer than the highest type number used
// here, 3414.
std::vector<int> types()
{
    std::vector<int> bases(5500);
    std::iota(bases.begin(), bases.end(), 0);
    bases[hangingType] = HangingItem::rootType;
    return bases;
}

float degreesOf(const ElementInstance& node)
{
    // w is the cosine of half the turn: 0.5736 gives acos 55 degrees, doubled to 110. The clamp
    // keeps a w rounded slightly past 1 from making acos return NaN. The sign of w is kept, so the
    // result runs from 0 to 360.
    return 2.0f * std::acos(std::clamp(node.getOrientation().w, -1.0f, 1.0f)) * 57.29578f;
}

// Owns what the processes reach through bare pointers, the registry and the models, so both must
// outlive the processes.
class FittingsTest : public TriggerFixture {
protected:
    FittingsTest() : TriggerFixture(types())
    {
        handlers = buildUsecodeTables();
        // The one script of these tests. The valve test sees it run by global flag usedFlag
        // turning 1.
        startSystem({{1, {cmd(13, 0, 0, usedFlag | 1 << 9)}}});
        // The ids must match leftHinge and rightHinge, which the test models use as node names.
        registry.loadText("41 Hinge_L\r\n42 Hinge_R\r\n");
        registryManager = &registry;
        // 100 ms a frame, so ten frames make a second. The frame counts in the tests rest on this;
        // the blocked swing sets its own step.
        world.step = 100;
    }
    ~FittingsTest() override
    {
        // Processes go first, while the items, models and registry they may use still exist;
        // members and the base's world are destroyed after this body.
        killAllProcesses();
        initProcessTable();
        // The global would otherwise point at the destroyed registry member when the next test
        // starts.
        registryManager = nullptr;
    }
    // A wardrobe whose model has the hinges named (0: none).
    Item* wardrobe(std::uint32_t flags, int left = leftHinge, int right = rightHinge)
    {
        Item* item = world.add(wardrobeType, {100, 100, 0}, Item::flagShown | flags, 5);
        std::vector<int> names;
        // A name of 0 is left out, so wardrobe(0, leftHinge, 0) gets a model with the left hinge
        // alone.
        for (int name : {left, right})
            if (name != 0)
                names.push_back(name);
        auto model = modelWithNodes(names);
        // The world keeps a bare pointer, so it is taken before the move below empties `model`;
        // the object itself stays at the same address in `models`.
        world.elements[item] = model.get();
        models.push_back(std::move(model));
        return item;
    }
    // Call it just for items made by wardrobe(): for another item, operator[] would insert a null
    // model and the call would go through it.
    ElementInstance* hinge(const Item* item, int name) { return world.elements[item]->findNode(name, nullptr, 0); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runProcesses();
    }

    std::vector<UsecodeHandler> handlers;
    RegistryManager registry;
    std::vector<std::unique_ptr<Element>> models;
};

TEST_F(FittingsTest, WardrobeOpensTenDegreesAFrameAndEntersOpen)
{
    Item* closed = wardrobe(0);
    sendUsecodeEvent(closed, usecodeEvent::Use, nullptr, 0, 0);
    // 110 degrees at 10 a frame takes 11 frames: frame 3 expects 30 on both hinges. The open flag
    // must stay clear through frame 10 and appear with the full angle in frame 11.
    for (int frame = 1; frame <= 11; ++frame) {
        frames(1);
        ASSERT_NE(hinge(closed, leftHinge), nullptr);
        EXPECT_NEAR(degreesOf(*hinge(closed, leftHinge)), std::min(10.0f * frame, 110.0f), 0.05f) << frame;
        EXPECT_NEAR(degreesOf(*hinge(closed, rightHinge)), std::min(10.0f * frame, 110.0f), 0.05f) << frame;
        EXPECT_EQ((closed->flags() & AnimateWardrobeProcess::flagOpen) != 0, frame == 11) << frame;
    }
    EXPECT_EQ(findItemProcess(closed, AnimateWardrobeProcess::type), nullptr);

    // An item already flagged open is posed inside the event call itself: no frame runs before the
    // check, and no process may remain.
    Item* open = wardrobe(AnimateWardrobeProcess::flagOpen);
    sendUsecodeEvent(open, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_NEAR(degreesOf(*hinge(open, leftHinge)), 110.0f, 0.05f) << "open at once";
    EXPECT_EQ(findItemProcess(open, AnimateWardrobeProcess::type), nullptr);

    Item* broken = wardrobe(0, leftHinge, 0);
    sendUsecodeEvent(broken, usecodeEvent::FastArea, nullptr, 1, 0);
    sendUsecodeEvent(broken, usecodeEvent::Use, nullptr, 0, 0);
    frames(2);
    EXPECT_EQ(findItemProcess(broken, AnimateWardrobeProcess::type), nullptr) << "a missing hinge ends it";
    EXPECT_NEAR(degreesOf(*hinge(broken, leftHinge)), 0.0f, 0.05f);
}

// Brackets the end of the turn instead of hitting it exactly: after 24 frames (2.4 s) the valve
// still turns, after 28 (2.8 s) it has stopped.
TEST_F(FittingsTest, ValveTurnsAQuarterInTwoAndAHalfSeconds)
{
    Item* valve = itemWithScript(valveType, 5, 0, 1, {300, 300, 0});
    const ItemHandle kept(valve);
    sendUsecodeEvent(valve, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(GlobalFlags::get(usedFlag), 1);
    EXPECT_TRUE(valve->flags() & UseValveProcess::flagTurning);
    // Cleared so that a second run of the script would show as the flag turning 1 again.
    GlobalFlags::clear();
    sendUsecodeEvent(valve, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(GlobalFlags::get(usedFlag), 0) << "a turning valve ignores a second use";
    frames(24);
    EXPECT_TRUE(valve->flags() & UseValveProcess::flagTurning);
    frames(4);
    EXPECT_FALSE(valve->flags() & UseValveProcess::flagTurning);
    const Quaternion turned = world.state(valve).orientation;
    // q and -q are the same rotation, so the sign of w is dropped. A quarter turn has w and y both
    // at cos 45 = sin 45 = 0.7071.
    EXPECT_NEAR(2.0f * std::acos(std::clamp(std::fabs(turned.w), 0.0f, 1.0f)), 1.5707963f, 0.01f);
    EXPECT_NEAR(std::fabs(turned.y), std::sin(0.785398f), 0.01f) << "about the y axis";
}

TEST_F(FittingsTest, HangingItemUsedOnceSwingsToAbout26DegreesAndSettles)
{
    Item* sign = world.add(hangingType, {500, 500, 0}, Item::flagShown | Item::flagSolid, 5);
    world.setProperty(sign, 61, 1 | 20 << 1 | 60 << 7 | 4 << 13); // 2 s period, 60 degrees, decay 4
    world.setProperty(sign, 65, 0);
    UsecodeArgs args;
    args.item = sign;
    // Built directly instead of by an event, because the lookup below cannot find it and the test
    // needs the pointer to read swing().
    const auto* process = new HangingItem(args);
    EXPECT_EQ(findItemProcess(sign, -1), nullptr) << "the item is not in the process's list";
    sendUsecodeEvent(sign, usecodeEvent::Use, nullptr, 0, 0);
    frames(1);
    // The strength is a fraction of the full amplitude: 3 / 7 = 0.4286, times 60 degrees gives
    // 25.7.
    EXPECT_NEAR(process->swing().strength * 60.0f, 25.7f, 0.1f) << "impulse 3 of 7";
    float widest = 0.0f;
    int settledAfter = -1;
    Quaternion previous = world.state(sign).orientation;
    // At most 2000 frames, or 200 s, a hundred periods of 2 s; a swing that does not settle leaves
    // settledAfter at -1 and fails below.
    for (int frame = 0; frame < 2000 && settledAfter < 0; ++frame) {
        frames(1);
        const Quaternion q = world.state(sign).orientation;
        widest = std::max(widest, 2.0f * std::acos(std::clamp(std::fabs(q.w), 0.0f, 1.0f)) * 57.29578f);
        if (!(sign->flags() & HangingItem::flagMoving))
            settledAfter = frame;
        // Also set in the frame that ends the loop, so after it `previous` holds the settled
        // orientation, not the one before.
        previous = q;
    }
    // Decay has already set in by the time the item reaches its first peak, so the widest angle
    // stays under the starting 25.7 degrees.
    EXPECT_LT(widest, 25.7f);
    EXPECT_GT(widest, 15.0f);
    ASSERT_GE(settledAfter, 0) << "the swing stops";
    EXPECT_LT(2.0f * std::acos(std::clamp(std::fabs(previous.w), 0.0f, 1.0f)) * 57.29578f, 0.5f);
}

TEST_F(FittingsTest, BlockedSwingWaitsAtTheLastFittingOrientation)
{
    Item* sign = world.add(hangingType, {500, 500, 0}, Item::flagShown | Item::flagSolid, 5);
    world.setProperty(sign, 61, 1 | 20 << 1 | 60 << 7 | 0 << 13); // no decay
    world.setProperty(sign, 65, 1); // spin on, period 0: stays still
    sendUsecodeEvent(sign, usecodeEvent::FastArea, nullptr, 1, 0);
    // Short steps bring the item close to the wall before a step is refused; a coarse one could
    // stop well short of it.
    world.step = 16;
    // The x part of a turn about x is the sine of half its angle, and 0.0087266 is half a degree
    // in radians, so this refuses turns beyond 10 degrees.
    world.fits = [](const Item*, const Quaternion& q) { return std::fabs(q.x) <= std::sin(10.0f * 0.0087266f); };
    sign->setFlags(sign->flags() | 0x20000);
    float highest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        highest = std::max(highest, std::fabs(world.state(sign).orientation.x));
    }
    EXPECT_LE(highest, std::sin(10.0f * 0.0087266f) + 1e-5f) << "never past the wall";
    // At least 5 degrees must be reached; without this bound an item that did not move at all
    // would pass the check above.
    EXPECT_GT(highest, std::sin(5.0f * 0.0087266f)) << "it reached the wall";
    world.fits = nullptr;
    const Quaternion waiting = world.state(sign).orientation;
    frames(1);
    EXPECT_NE(world.state(sign).orientation.x, waiting.x) << "and goes on once the way is free";
}

TEST_F(FittingsTest, HangingItemExcitedAtFullAmplitudeStaysDefined)
{
    Item* sign = world.add(hangingType, {500, 500, 0}, Item::flagShown, 5);
    world.setProperty(sign, 61, 1 | 20 << 1 | 60 << 7); // decay 0: full amplitude for ever
    world.setProperty(sign, 65, 1);
    sendUsecodeEvent(sign, usecodeEvent::FastArea, nullptr, 1, 0);
    // Each push comes 300 ms after the last, well within the 2 s period, so it meets a swing still
    // under way. An arc function given a value past 1 would show as NaN in the orientation.
    for (int push = 0; push < 6; ++push) {
        sign->setFlags(sign->flags() | 0x20000);
        frames(3);
        const Quaternion q = world.state(sign).orientation;
        ASSERT_FALSE(std::isnan(q.w) || std::isnan(q.x)) << push;
    }
}

// A gust that meets the hinge almost edge-on gives a strength too small for ln(s + 1) to tell from
// 0: the swing takes the longest time there is and stops at once, the item still.
TEST_F(FittingsTest, AGustAlongTheHingeStopsTheSwingAtOnce)
{
    Item* sign = world.add(hangingType, {500, 500, 0}, Item::flagShown | Item::flagSolid, 5);
    world.setProperty(sign, 61, 1 | 20 << 1 | 60 << 7 | 4 << 13); // 2 s period, 60 degrees, decay 4
    world.setProperty(sign, 65, 1); // spin on, period 0: stays still
    UsecodeArgs args;
    args.item = sign;
    const auto* process = new HangingItem(args);
    world.windHeading = Vector3(1.0f, 1e-7f, 0.0f); // the hinge lies along y
    world.wind = 1;
    frames(1);
    // In float, 1 + s is exactly 1 for s below about 6e-8, so its logarithm is 0 and a time
    // derived from it has no finite value. The largest int32 is expected in its place.
    EXPECT_EQ(process->swing().elapsed, std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(process->swing().running);
    EXPECT_FALSE(sign->flags() & HangingItem::flagMoving);
    // Compared exactly: even a tiny turn would count as movement.
    EXPECT_EQ(world.state(sign).orientation.w, 1.0f);
}

// Every fitting process saves and loads its record, byte for byte.
TEST_F(FittingsTest, FittingRecordsRoundTrip)
{
    Item* item = wardrobe(0);
    const ItemHandle kept(item);
    UsecodeArgs args;
    args.item = item;
    expectRoundTrip(new AnimateWardrobeProcess(args, AnimateWardrobeProcess::Animate));
    expectRoundTrip(new UseValveProcess(args));
    expectRoundTrip(new FloatingItemProcess(args));
    expectRoundTrip(new SwitchCameraProcess(args));
    expectRoundTrip(new HangingItem(args));
    expectRoundTrip(new AnimateChestOfFourProcess);

    auto* old = new AnimateWardrobeProcess(args, AnimateWardrobeProcess::Animate);
    std::vector<std::uint8_t> bytes = testsupport::savedProcess(*old);
    old->terminate();
    // Lets the ended process leave the table before a copy is loaded from its bytes.
    runProcesses();
    // The record ends with version, limit and step (4 bytes each), the open byte and 16 reserved
    // bytes: 4 + 4 + 4 + 1 + 16 = 29, so this is the version's first, low byte.
    bytes[bytes.size() - 29] = 1;
    EXPECT_EQ(restored<AnimateWardrobeProcess>(bytes), nullptr) << "version 1 is refused";
}

// A wardrobe record whose step never moves the doors, or whose limit a hinge cannot reach, would
// swing for ever: it is refused.
TEST_F(FittingsTest, WardrobeRecordsThatNeverReachTheirLimitAreRefused)
{
    Item* item = wardrobe(0);
    const ItemHandle kept(item);
    UsecodeArgs args;
    args.item = item;
    auto* swinging = new AnimateWardrobeProcess(args, AnimateWardrobeProcess::Animate);
    const std::vector<std::uint8_t> good = testsupport::savedProcess(*swinging);
    swinging->terminate();
    runProcesses();
    // The limit and the step stand after the version, before the open byte and the reserved words.
    const std::size_t limitAt = good.size() - 25;
    const std::size_t stepAt = good.size() - 21;
    // The accepted case stands last because the cases share one item, and running it sets the open
    // flag there.
    const struct {
        const char* what;
        std::int32_t limit;
        std::int32_t step;
        bool taken;
    } cases[] = {
        {"no step", 110, 0, false},
        {"a step backwards", 110, -10, false},
        {"a limit past a full turn", 361, 10, false},
        {"a limit below closed", -1, 10, false},
        {"a full turn a degree at a time", 360, 1, true},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(bytes.data() + limitAt, &c.limit, 4);
        std::memcpy(bytes.data() + stepAt, &c.step, 4);
        AnimateWardrobeProcess* loaded = restored<AnimateWardrobeProcess>(bytes);
        EXPECT_EQ(loaded != nullptr, c.taken) << c.what;
        if (!loaded)
            continue;
        // A record that is taken runs to its limit.
        for (int frame = 0; frame < 400 && findItemProcess(item, AnimateWardrobeProcess::type); ++frame)
            runProcesses();
        // 360 degrees at 1 a frame needs about 360 frames, so the bound of 400 leaves a little
        // room.
        EXPECT_NE(item->flags() & AnimateWardrobeProcess::flagOpen, 0u) << c.what;
        if (Process* still = findItemProcess(item, AnimateWardrobeProcess::type)) {
            ADD_FAILURE() << c.what << " still swings";
            // Ends a process that overran, so it cannot go on turning the doors of the shared
            // item.
            still->terminate();
            runProcesses();
        }
    }
}

// A floating item's phase outside its 3 s cycle, or an angle that is not a number, would hang or
// poison its step: the record is refused.
TEST_F(FittingsTest, FloatingRecordsOutsideTheCycleAreRefused)
{
    Item* item = wardrobe(0);
    const ItemHandle kept(item);
    UsecodeArgs args;
    args.item = item;
    auto* floating = new FloatingItemProcess(args);
    const std::vector<std::uint8_t> good = testsupport::savedProcess(*floating);
    floating->terminate();
    runProcesses();
    // The phase and the angle stand before the four reserved words.
    const std::size_t phaseAt = good.size() - 24;
    const std::size_t angleAt = good.size() - 20;
    // 3.0e38 is finite, so a test for infinity alone would let it through, yet taking 3000 from it
    // changes nothing in float. NaN fails every ordered comparison, so a plain "greater than the
    // end" check would miss it.
    const struct {
        const char* what;
        std::size_t at;
        float value;
    } cases[] = {
        {"infinite phase", phaseAt, std::numeric_limits<float>::infinity()},
        {"huge phase", phaseAt, 3.0e38f},
        {"phase past the cycle", phaseAt, 3000.5f},
        {"negative phase", phaseAt, -1.0f},
        {"phase not a number", phaseAt, std::numeric_limits<float>::quiet_NaN()},
        {"angle not a number", angleAt, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        EXPECT_EQ(restored<FloatingItemProcess>(bytes), nullptr) << c.what;
    }
    // The upper bound is inclusive: exactly 3000 loads, while 3000.5 above is refused.
    std::vector<std::uint8_t> edge = good;
    const float cycleEnd = 3000.0f;
    std::memcpy(edge.data() + phaseAt, &cycleEnd, 4);
    FloatingItemProcess* loaded = restored<FloatingItemProcess>(edge);
    ASSERT_NE(loaded, nullptr) << "the end of the cycle is a phase a run leaves";
    loaded->terminate();
    runProcesses();
}

} // namespace fittingstest
