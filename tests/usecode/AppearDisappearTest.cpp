/*
 * Runs the usecode actions that conceal, destroy, show or copy items, and the timed processes
 * those actions start. A test either builds a trigger with a one-command script and fires it
 * through system, or constructs a fade or scale process directly. It then steps frames, by hand or
 * with runOut(), and reads the outcome from the fake world's flags, properties, sounds and scales.
 * Durations are checked as frame counts, which works because the process table holds nothing but
 * what the test started.
 */
#include "TriggerFixture.h"

#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "usecode/AppearDisappear.h"
#include "usecode/DelayConcealDestroy.h"
#include "usecode/FadeItem.h"
#include "usecode/ScaleItem.h"
#include "usecode/TriggerSystem.h"
#include "usecode/WaitToCreate.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <algorithm>
#include <memory>

namespace {

// Two bits, 0x40000 and 0x100. isDisappeared() compares with the whole mask, since a plain
// non-zero test would also accept an item that has just one of them.
constexpr std::uint32_t disappearedFlags = 0x40100;

bool isDisappeared(const Item* item)
{
    return (item->flags() & disappearedFlags) == disappearedFlags;
}

// A controller that records where it is seated again.
struct SeatRecorder : QOMovementCon {
    // One entry for each cacheIn() call, in call order, so the size tells how often the controller
    // was seated.
    std::vector<std::pair<Vector3, float>> seats;
    bool cacheIn(const Vector3& point, float yaw, bool) override
    {
        seats.emplace_back(point, yaw);
        return true;
    }
};

// The lookup set in control() is a lambda without captures, so it reaches the item and its
// controller through these two. They are not reset after a test; the fixture's destructor removes
// the lookup before recorder is destroyed, so the stale pointers are not read through it.
const Item* controlledItem = nullptr;
QOMovementCon* itemController = nullptr;

class AppearDisappearTest : public TriggerFixture {
protected:
    AppearDisappearTest()
    {
        // One frame lasts 100 ms, so a 4000 ms fade takes 40 frames.
        world.step = 100;
        world.placeShows = true;
    }
    ~AppearDisappearTest() override { QOMovementCon::setControllerLookup(nullptr); }
    // Gives the item a recording controller, as an NPC's body has.
    SeatRecorder& control(const Item* item)
    {
        // Registration is off just while the recorder is built, to keep it out of the process
        // table that runOut() waits to see empty. It must be on again before the test starts its
        // real processes.
        setProcessRegistrationEnabled(false);
        recorder = std::make_unique<SeatRecorder>();
        setProcessRegistrationEnabled(true);
        controlledItem = item;
        itemController = recorder.get();
        QOMovementCon::setControllerLookup(
            [](const ItemHandle& h) { return h.get() == controlledItem ? itemController : nullptr; });
        return *recorder;
    }
    std::unique_ptr<SeatRecorder> recorder;
    static bool runs(const Item* item, int procType) { return findItemProcess(item, procType) != nullptr; }

    // Runs frames until no process is left or the frames are used up; answers the frames run.
    int runOut(int frames)
    {
        // The result is 0 if nothing runs at the start. A result equal to the limit leaves open
        // whether the processes ended, so where the number matters the callers pass a limit above
        // the count they expect.
        int n = 0;
        while (countProcesses(-1) && n < frames) {
            runProcesses();
            ++n;
        }
        return n;
    }
    int heard(const std::string& text) const
    {
        return static_cast<int>(std::count(world.sounds.begin(), world.sounds.end(), text));
    }
};

TEST_F(AppearDisappearTest, ConcealStylesFadeWaitForTheirSoundOrOnlyStopTheItem)
{
    struct Case {
        // The low bits choose the visible effect and the high nibble the sound: 0x11 is a fade
        // with sound 1, 0x05 a fade (1) plus shrinking (4) without a sound.
        int style;
        int processType;      // what the action starts, -1 for none
        bool hiddenAtOnce;    // property 32 = 255 while it waits
        // Counted from the trigger, so 0 means that triggerItem() itself conceals the lamp. The 50
        // frames are 5000 ms, reached although the lamp stays in soundPlaying for the whole run:
        // the wait has an upper limit.
        int framesToConceal;  // -1: the item stays
        const char* sound;
    };
    const Case cases[] = {
        {0x11, FadeItem::type, false, 40, "named 901 Targeted / Appear Disappear"}, // the fade outlasts the sound
        {0x70, DelayConcealDestroy::type, true, 50, "named 901 Threaten / Appear Disappear"},
        {0x05, FadeItem::type, false, 40, nullptr},                 // fade and shrink together
        {0x03, -1, false, -1, nullptr},                             // ends the item's processes only
        {0x90, -1, false, 0, nullptr},                              // sound 9: none, no delay
        {0x00, -1, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        startSystem({{1, {cmd(9, 0, otherType, c.style)}}});
        Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
        Item* lamp = world.add(otherType, {50, 0, 0});
        world.setProperty(lamp, 32, 40);
        lamp->setFlags(lamp->flags() | 0x1000);
        world.soundPlaying.insert(lamp);
        world.sounds.clear();
        system->triggerItem(trigger, 0, 0);
        if (c.processType >= 0) {
            EXPECT_TRUE(runs(lamp, c.processType));
            // Fading and shrinking are separate processes that run side by side, hence two for
            // 0x05.
            EXPECT_EQ(countProcesses(-1), (c.style & 4) ? 2 : 1);
        } else {
            EXPECT_EQ(countProcesses(-1), 0);
        }
        // Read before any frame has run: a fade has not moved the level from 40 yet, while the
        // delay style has already jumped to 255.
        EXPECT_EQ(world.getProperty(lamp, 32), c.hiddenAtOnce ? 255 : 40);
        EXPECT_EQ(heard(c.sound ? c.sound : ""), c.sound ? 1 : 0);
        EXPECT_EQ(world.sounds.size(), c.sound ? 1u : 0u);
        const int frames = runOut(100);
        if (c.framesToConceal < 0) {
            EXPECT_FALSE(isDisappeared(lamp));
        } else {
            EXPECT_TRUE(isDisappeared(lamp));
            EXPECT_FALSE(lamp->flags() & Item::flagShown);
            EXPECT_EQ(frames, c.framesToConceal);
            // The item keeps its own level for when it appears again.
            EXPECT_EQ(world.getProperty(lamp, 32), 40);
            EXPECT_EQ(world.getProperty(lamp, 88), 0);
        }
        // The set holds the lamp's pointer, so it is emptied before the lamp is destroyed.
        world.soundPlaying.clear();
        world.destroy(lamp);
        world.destroy(trigger);
    }
}

TEST_F(AppearDisappearTest, DestroyWaitsOnlyWhileTheSoundPlays)
{
    startSystem({{1, {cmd(11, 0, otherType, 0x80)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    Item* crate = world.add(otherType, {50, 0, 0});
    world.soundPlaying.insert(crate);
    system->triggerItem(trigger, 0, 0);
    // These 2000 ms are well below the 5000 ms limit seen in the conceal test, so it is the end of
    // the sound that lets the next frame destroy the crate.
    runOut(20);
    EXPECT_FALSE(world.state(crate).destroyed);
    world.soundPlaying.clear();
    runProcesses();
    EXPECT_TRUE(world.state(crate).destroyed);
}

TEST_F(AppearDisappearTest, FadeEasesAlongACosineAndGivesTheLevelBack)
{
    Item* lamp = world.add(otherType, {50, 0, 0});
    world.setProperty(lamp, 32, 0);
    new FadeItem(lamp, 4000, 0, 255, 0, 0);
    EXPECT_EQ(world.getProperty(lamp, 88), 1);
    // This is half of the 4000 ms, where the cosine curve gives (1 - cos 90 degrees) / 2 = 0.5;
    // 0.5 x 255 = 127.5 is cut to 127.
    for (int n = 0; n < 20; ++n)
        runProcesses();
    EXPECT_EQ(world.getProperty(lamp, 32), 127);
    EXPECT_TRUE(lamp->flags() & 0x1000);

    // Saved here and loaded, it ends alike.
    auto* fade = static_cast<FadeItem*>(firstProcess(-1));
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*fade);
    const ItemHandle keep(lamp);
    // The running fade has to go first, or it would work on the lamp together with the restored
    // one.
    killAllProcesses();
    initProcessTable();
    ASSERT_NE(restored<FadeItem>(bytes), nullptr);
    runProcesses();
    EXPECT_GT(world.getProperty(lamp, 32), 127);
    // 20 frames before saving, one after loading and these 19 make up the full 40, so the elapsed
    // time survives the save.
    EXPECT_EQ(runOut(30), 19);
    // The lamp's level from before the fade, not the 255 the fade ran toward.
    EXPECT_EQ(world.getProperty(lamp, 32), 0);
    EXPECT_FALSE(lamp->flags() & 0x1000);
    EXPECT_EQ(world.getProperty(lamp, 88), 0);

    // Data that ends four bytes early must yield no process at all.
    std::vector<std::uint8_t> cut = bytes;
    cut.resize(bytes.size() - 4);
    EXPECT_EQ(restored<FadeItem>(cut), nullptr);
}

// An NPC's shadow follows the fade and gets the NPC's own level back; a scale step seats its
// controller again where it stands, as it faces.
TEST_F(AppearDisappearTest, NpcShadowFollowsAFadeAndItsControllerIsSeatedAfterEachScale)
{
    Item* npc = world.add(7, {50, 0, 0});
    world.setProperty(npc, 32, 40);
    SeatRecorder& con = control(npc);
    new FadeItem(npc, 4000, 0, 255, 0, 0);
    for (int n = 0; n < 20; ++n)
        runProcesses();
    // The shadow strength is the item's level plus 64, with 127 again the halfway value of the
    // fade.
    EXPECT_EQ(con.shadowStrength(), 127 + 64);
    runOut(30);
    EXPECT_EQ(con.shadowStrength(), 40 + 64);

    con.setYaw(1.5f);
    new ScaleItem(npc, 1000, Vector3(1, 1, 1), Vector3(2, 2, 2), 0, 0);
    runProcesses();
    runProcesses();
    // Two frames give two seats. The exact count also shows that the fade before them did not seat
    // the controller.
    ASSERT_EQ(con.seats.size(), 2u);
    EXPECT_EQ(WorldPoint(con.seats[1].first), WorldPoint(con.getPositionRef()));
    EXPECT_FLOAT_EQ(con.seats[1].second, 1.5f);
}

TEST_F(AppearDisappearTest, AppearInPlaceWaitsForAFreePlaceEverySixteenFrames)
{
    // The top two bits hold the placement: 0x8000 is placement 2, which waits for a free place,
    // and 0x01 is the fade.
    startSystem({{1, {cmd(10, 0, otherType, 0x8000 | 0x01)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    Item* shown = world.add(otherType, {60, 0, 0});
    Item* hidden = world.add(otherType, {50, 0, 0}, disappearedFlags | Item::flagSolid);
    world.blocked.push_back({50, 0, 0});
    system->triggerItem(trigger, 0, 0);
    EXPECT_FALSE(isDisappeared(shown)); // nothing for an item that is there
    ASSERT_EQ(countProcesses(-1), 1);
    EXPECT_TRUE(runs(hidden, WaitToCreate::type));
    // The check on frame 16 falls within these 20 frames and finds the place still blocked.
    for (int n = 0; n < 20; ++n)
        runProcesses();
    EXPECT_TRUE(isDisappeared(hidden));
    world.blocked.clear();
    for (int n = 0; n < 11; ++n)
        runProcesses();
    EXPECT_TRUE(isDisappeared(hidden)); // the next check is on frame 32
    runProcesses();
    EXPECT_FALSE(isDisappeared(hidden));
    // It fades in from invisible toward its own level (0: not translucent).
    ASSERT_TRUE(runs(hidden, FadeItem::type));
    EXPECT_EQ(world.getProperty(hidden, 32), 255);
    runOut(60);
    EXPECT_EQ(world.getProperty(hidden, 32), 0);
    EXPECT_FALSE(hidden->flags() & 0x1000);

    // A place outside the loaded cells gives up.
    hidden->setFlags(hidden->flags() | disappearedFlags);
    world.blocked.push_back({50, 0, 0});
    world.unloaded.push_back({50, 0, 0});
    system->triggerItem(trigger, 0, 0);
    // The first check, on frame 16, finds the place unloaded and ends the wait instead of going on
    // for another 16 frames.
    EXPECT_EQ(runOut(40), 16);
    EXPECT_TRUE(isDisappeared(hidden));
}

TEST_F(AppearDisappearTest, EggSpawnsCopiesThatTakeItsPropertiesAndStaysHidden)
{
    startSystem({{1, {cmd(12, 0, otherType, 0x4000 | 0x08 | 0x10)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    Item* egg = world.add(otherType, {50, 0, 0}, disappearedFlags | 0x2 | 0x1000, 44);
    world.setProperty(egg, 60, 7);
    world.setProperty(egg, 83, 1);
    world.setProperty(egg, 32, 90);
    world.setProperty(egg, 73, 200);
    world.blocked.push_back({50, 0, 0}); // placement 1: no test
    system->triggerItem(trigger, 0, 0);
    system->triggerItem(trigger, 0, 0);
    // The egg was added first, so it is all[0] and the two copies follow it.
    const std::vector<Item*> all = world.ofType(otherType);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(isDisappeared(egg));
    for (Item* copy : {all[1], all[2]}) {
        EXPECT_FALSE(isDisappeared(copy));
        EXPECT_EQ(copy->tag(), 44);
        // Bits 0x2 and 0x1000 carry over from the egg, while the two disappeared bits do not.
        EXPECT_EQ(copy->flags() & 0x1002u, 0x1002u);
        EXPECT_EQ(world.getProperty(copy, 60), 7);
        EXPECT_EQ(world.getProperty(copy, 83), 1);
        EXPECT_EQ(world.getProperty(copy, 32), 90);
        EXPECT_EQ(world.position(copy), WorldPoint(50, 0, 0));
    }
    EXPECT_EQ(heard("named 901 Transition / Appear Disappear"), 2);
    // Each copy grows from 1 % to its stored scale over 2000 ms.
    EXPECT_TRUE(runs(all[1], ScaleItem::type) && runs(all[2], ScaleItem::type));
    EXPECT_NEAR(world.scale(all[1]).x, 0.01f, 1e-6f);
    // The growth needs 20 frames. Property 73 is a percentage, so x ends at 200 / 100 = 2.0, while
    // y ends at the plain 1.0.
    runOut(30);
    EXPECT_NEAR(world.scale(all[1]).x, 2.0f, 1e-6f);
    EXPECT_NEAR(world.scale(all[2]).y, 1.0f, 1e-6f);
}

} // namespace
