// Clocks and the sextant, mills and windmills, the rune spawner and the household objects: the
// spoken time and readings, the parts that spin, the hub that turns into the wind, and the saved
// records of their processes.

#include "TriggerFixture.h"

#include "core/DataFileNames.h"
#include "core/GameState.h"
#include "core/HashTableWriter.h"
#include "core/RegistryManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "talk/TextManager.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "usecode/AnimateBellowsProcess.h"
#include "usecode/AnimateClockProcess.h"
#include "usecode/AnimateWindmill.h"
#include "usecode/NewItemMover.h"
#include "usecode/SafeItemRotationProcess.h"
#include "usecode/SextantReading.h"
#include "usecode/SpitHandlers.h"
#include "usecode/UseMortarProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemProcessLookup.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace machinerytest {

// Clock units: 60 minutes of 9000 make one hour of 540000, so a whole day runs to 12960000.
constexpr std::uint32_t hour = 540000;
constexpr std::uint32_t minute = 9000;

// Identity table: entry n holds n, for 0 to 5499. A test that adds an item type of 5500 or above
// must enlarge it; the highest used here is 4887.
std::vector<int> types()
{
    std::vector<int> bases(5500);
    std::iota(bases.begin(), bases.end(), 0);
    return bases;
}

class MachineryTest : public TriggerFixture {
protected:
    MachineryTest() : TriggerFixture(types())
    {
        handlers = buildUsecodeTables();
        // Gives the node names the numbers that withNodes and node pass around, so 51 stands for
        // Sect_1 and 55 for Sect_2a. The lists in the tests must stay in step with this text.
        registry.loadText("51 Sect_1\r\n52 Sect_2\r\n53 Torso\r\n54 Sect_1a\r\n55 Sect_2a\r\n");
        registryManager = &registry;
        // Each run of the process table then counts as 100 time units, which the expected blade
        // angle of the windmill is worked out from.
        world.step = 100;
    }
    // The processes go first, while the handlers, registry and models still exist, since members
    // are destroyed after this body has run. The globals are put back because they outlive the
    // fixture: the registry pointer would dangle, and the clock test leaves languageIndex at 1.
    ~MachineryTest() override
    {
        killAllProcesses();
        initProcessTable();
        registryManager = nullptr;
        languageIndex = 0;
    }
    // An item whose model has a root (7) and the named nodes under it.
    Item* withNodes(int type, const std::vector<int>& names, WorldPoint at = {1000, 1000, 0})
    {
        Item* item = world.add(type, at, Item::flagShown, 5);
        auto model = modelWithNodes(names);
        // The world gets a plain pointer while the unique_ptr moves into models. Moving it, or
        // growing the vector, leaves the Element where it is, so the pointer holds until the
        // fixture goes.
        world.elements[item] = model.get();
        models.push_back(std::move(model));
        return item;
    }
    // Callers use the result without a null check, so the name must be one of those given to
    // withNodes for this item.
    ElementInstance* node(const Item* item, int name) { return world.elements[item]->findNode(name, nullptr, 0); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runProcesses();
    }

    std::vector<UsecodeHandler> handlers;
    RegistryManager registry;
    std::vector<std::unique_ptr<Element>> models;
};

TEST(SpokenTime, SaysTheTimeInWords)
{
    // Up to minute 30 the text counts from the hour just gone, from 31 on it counts down to the
    // next: 17:31 gives 60 - 31 = 29 minutes till six. The named hour wraps, so 23:40 speaks of
    // midnight, and 0:00 and 12:00 have names of their own. One minute takes the singular.
    const struct {
        int h, m;
        const char* text;
    } cases[] = {
        {14, 0, "It is two in the afternoon."},
        {0, 0, "It is midnight."},
        {12, 0, "It is noon."},
        {11, 45, "It is a quarter till noon."},
        {23, 40, "It is 20 minutes till midnight."},
        {16, 1, "It is 1 minute past four in the afternoon."},
        {17, 31, "It is 29 minutes till six in the evening."},
        {9, 15, "It is a quarter past nine in the morning."},
        {20, 30, "It is half past eight in the evening."},
    };
    for (const auto& c : cases) {
        char text[128];
        spokenTime(static_cast<std::uint32_t>(c.h) * hour + static_cast<std::uint32_t>(c.m) * minute, true, text,
                   sizeof text);
        EXPECT_STREQ(text, c.text) << c.h << ":" << c.m;
    }
    char text[128];
    // With false the time comes as bare numbers, and the minutes are not padded to two digits.
    spokenTime(9 * hour + 5 * minute, false, text, sizeof text);
    EXPECT_STREQ(text, "9:5");
    // Twelve bytes hold eleven characters and the terminator, so the sentence for 17:31 stops
    // inside "minutes".
    char small[12];
    spokenTime(17 * hour + 31 * minute, true, small, sizeof small);
    EXPECT_STREQ(small, "It is 29 mi") << "cut to its buffer";
}

TEST(Sextant, ReadsLatitudeAndLongitude)
{
    // The point (64275, 71023) reads as zero, and smaller x is west and smaller y is south. The
    // space after \xB0 is needed, as a hex escape would otherwise take in following digits.
    const struct {
        int x, y;
        const char* text;
    } cases[] = {
        {64275, 71023, "0\xB0 0'N, 0\xB0 0'E"},
        {65000, 71023, "0\xB0 0'N, 1\xB0 19'E"},
        {60000, 60000, "20\xB0 13'S, 7\xB0 50'W"},
    };
    for (const auto& c : cases) {
        char text[128];
        SextantReading::fromPosition(c.x, c.y).format(text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.x << ", " << c.y;
    }
    const SextantReading east = SextantReading::fromPosition(65000, 71023);
    // An x of 725 above the zero point gives 1 degree 19 minutes, that is 60 + 19 = 79 minutes.
    // Checking the fields shows the numbers apart from the formatting.
    EXPECT_EQ(east.longitudeDegrees * 60 + east.longitudeMinutes, 79);
}

TEST_F(MachineryTest, ClockHandsAndPendulumFollowTheTime)
{
    // At 3:30 the minute hand stands at half a turn and the hour hand lies between two hours, so a
    // hand that moved in whole hours would fail.
    world.clock = 3 * hour + 30 * minute;
    Item* clock = withNodes(2607, {51, 52, 53});
    sendUsecodeEvent(clock, usecodeEvent::FastArea, nullptr, 1, 0);
    const Quaternion m = node(clock, 51)->getOrientation();
    // A rotation's angle is twice the arc cosine of w. The clamp keeps rounding from pushing w
    // past 1, where acos gives NaN. Thirty minutes of 0.10471976 radians make pi.
    EXPECT_NEAR(2.0f * std::acos(std::clamp(m.w, -1.0f, 1.0f)), 30.0f * 0.10471976f, 1e-3f) << "minute hand";
    const Quaternion h = node(clock, 52)->getOrientation();
    // The hour hand's zero lies a quarter turn away: 3.5 hours of 0.5235988 make 1.8326, less
    // 1.5708 leaves 0.2618 radians, or 15 degrees. Both sides are made positive because acos loses
    // the direction of the turn.
    EXPECT_NEAR(std::fabs(2.0f * std::acos(std::clamp(h.w, -1.0f, 1.0f))), std::fabs(3.5f * 0.5235988f - 1.5707964f),
                1e-3f);
    frames(3);
    EXPECT_NE(findItemProcess(clock, AnimateClockProcess::type), nullptr);

    Item* handless = withNodes(2607, {51, 53});
    sendUsecodeEvent(handless, usecodeEvent::FastArea, nullptr, 1, 0);
    // Checked before a frame has run, so the refusal happens within the event itself.
    EXPECT_EQ(findItemProcess(handless, AnimateClockProcess::type), nullptr) << "a missing hand ends it";
    Item* stillPendulum = withNodes(2607, {51, 52});
    sendUsecodeEvent(stillPendulum, usecodeEvent::FastArea, nullptr, 1, 0);
    // The frames matter here: the process has to outlive being run without a Torso node, not just
    // be created.
    frames(2);
    EXPECT_NE(findItemProcess(stillPendulum, AnimateClockProcess::type), nullptr) << "no pendulum: hands still go";

    sendUsecodeEvent(clock, usecodeEvent::Use, nullptr, 0, 0);
    // The same event under language 1 gives the numeric form, so the two uses yield one message of
    // each kind.
    languageIndex = 1;
    sendUsecodeEvent(clock, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(world.messages, (std::vector<std::string>{"It is half past three in the morning.", "3:30"}));

    Item* sextant = world.add(1412, {0, 0, 0});
    // The sextant lies at (0, 0) and the user stands at a point from the sextant table, so the
    // expected reading shows that the user's position counts.
    Item* user = world.add(0, {65000, 71023, 0});
    sendUsecodeEvent(sextant, usecodeEvent::Use, user, 0, 0);
    // Flag 0x4000 turns the item into its telescope form; the message count therefore stays at two
    // from the clock and one from the first sextant use.
    sextant->setFlags(sextant->flags() | 0x4000);
    sendUsecodeEvent(sextant, usecodeEvent::Use, user, 0, 0);
    ASSERT_EQ(world.messages.size(), 3u) << "the telescope form shows nothing";
    EXPECT_EQ(world.messages[2], "0\xB0 0'N, 1\xB0 19'E");
    EXPECT_EQ(world.messageSwitches, std::vector<bool>(3, true));
}

TEST(WindmillHub, TurnsAtMostMaxTurnTheShortWay)
{
    // A gap smaller than the limit lands on the wind exactly, as 0.5 to 0.5005 does. From 6.2 to
    // 0.1 the way up is 0.183 and the way down 6.1, so the hub goes up, and the result 6.201 comes
    // back one turn lower as -0.0822.
    const struct {
        float hub, wind, next;
    } cases[] = {
        {0.0f, 1.0f, 0.001f},
        {1.0f, 0.0f, 0.999f},
        {0.5f, 0.5005f, 0.5005f},
        {6.2f, 0.1f, 6.2f + 0.001f - 6.2831855f}, // through 2 pi
        {0.1f, 6.2f, 0.099f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AnimateWindmill::turnToward(c.hub, c.wind, 0.001f), c.next, 1e-5f) << c.hub << " -> " << c.wind;
    float hub = 0.0f;
    int frames = 0;
    // One radian in steps of 0.001 takes about 1000 calls; the margin of 2 allows for float
    // rounding. The cap of 2000 ends the loop should the hub swing around its goal without
    // reaching it.
    while (std::fabs(hub - 1.0f) > 1e-4f && frames < 2000) {
        hub = AnimateWindmill::turnToward(hub, 1.0f, 0.001f);
        ++frames;
    }
    EXPECT_NEAR(frames, 1000, 2);
}

TEST_F(MachineryTest, WindmillTurnsItsHubIntoTheWindAndSpinsItsBlades)
{
    Item* mill = withNodes(3922, {54, 55});
    sendUsecodeEvent(mill, usecodeEvent::FastArea, nullptr, 1, 0);
    frames(10);
    EXPECT_NEAR(node(mill, 54)->getOrientation().getRotationZ(), 0.0f, 1e-5f) << "no wind direction: stays";
    const Quaternion blades = node(mill, 55)->getOrientation();
    // Ten frames of 100 at 0.5 * 0.0010471976 per unit make 0.5236 radians, or 30 degrees. The
    // first frame counts too, so a start delayed by one frame would fail.
    EXPECT_NEAR(2.0f * std::acos(std::clamp(blades.w, -1.0f, 1.0f)), 10 * 100 * 0.5f * 0.0010471976f, 1e-3f);
}

TEST_F(MachineryTest, WaterMillSpinsItsPartsOnceTheyAreShownAndKeepsThemAtReentry)
{
    Item* mill = world.add(2932, {2000, 2000, 0}, Item::flagShown | 0x8000);
    sendUsecodeEvent(mill, usecodeEvent::FastArea, nullptr, 1, 0);
    ASSERT_EQ(world.ofType(2931).size(), 1u);
    ASSERT_EQ(world.ofType(2930).size(), 1u);
    Item* wheel = world.ofType(2931)[0];
    Item* stone = world.ofType(2930)[0];
    // The parts are placed relative to the mill at (2000, 2000, 0): the wheel 64 along x and 80
    // up, the stone 64 along x and 113 along y.
    EXPECT_EQ(world.state(wheel).position, WorldPoint(2064, 2000, 80));
    EXPECT_EQ(world.state(stone).position, WorldPoint(2064, 2113, 0));
    EXPECT_TRUE(wheel->flags() & 0x100000);
    // One part is hidden and the other shown, to prove that each waits for its own flag and not
    // for its partner's.
    wheel->setFlags(wheel->flags() & ~Item::flagShown);
    stone->setFlags(stone->flags() | Item::flagShown);
    frames(2);
    EXPECT_EQ(findItemProcess(wheel, NewItemMover::type), nullptr) << "waits for its part";
    ASSERT_NE(findItemProcess(stone, NewItemMover::type), nullptr);
    EXPECT_STREQ(findItemProcess(stone, NewItemMover::type)->getName(), "WaterMillStone");
    wheel->setFlags(wheel->flags() | Item::flagShown);
    frames(5);
    ASSERT_NE(findItemProcess(wheel, NewItemMover::type), nullptr);
    EXPECT_STREQ(findItemProcess(wheel, NewItemMover::type)->getName(), "WaterWheel");
    EXPECT_LT(world.state(wheel).orientation.y, 0.0f) << "reversed: about (0, -1, 0)";
    EXPECT_GT(world.state(stone).orientation.z, 0.0f) << "reversed: about (0, 0, 1)";

    sendUsecodeEvent(mill, usecodeEvent::FastArea, nullptr, 1, 0);
    // The frames give a second spin time to start, so the count of one below is a real check.
    frames(2);
    EXPECT_EQ(world.ofType(2931).size(), 1u) << "the parts already there are used again";
    int movers = 0;
    // findNextItemProcess is not handed p, so the walk has to begin with findItemProcess on the
    // same item and type.
    for (ItemProcess* p = findItemProcess(wheel, NewItemMover::type); p; p = findNextItemProcess(wheel, NewItemMover::type))
        ++movers;
    EXPECT_EQ(movers, 1) << "and keep their one spin";
}

TEST_F(MachineryTest, RuneSpawnerMakesItsRuneOnce)
{
    Item* spawner = world.add(2922, {3000, 3000, 0}, Item::flagShown | 0x28000);
    // Enters the area, leaves it and enters again; the rune from the first entry has to stop the
    // third event from making another.
    sendUsecodeEvent(spawner, usecodeEvent::FastArea, nullptr, 1, 0);
    sendUsecodeEvent(spawner, usecodeEvent::FastArea, nullptr, 0, 0);
    sendUsecodeEvent(spawner, usecodeEvent::FastArea, nullptr, 1, 0);
    ASSERT_EQ(world.ofType(4887).size(), 1u);
    Item* rune = world.ofType(4887)[0];
    EXPECT_EQ(rune->tag(), 6);
    EXPECT_TRUE(rune->flags() & Item::flagSolid);
    EXPECT_EQ(world.getProperty(rune, 83), 2);
    // The rune appears 101 along x and 386 above the spawner at (3000, 3000, 0).
    EXPECT_EQ(world.state(rune).position, WorldPoint(3101, 3000, 386));
    ASSERT_NE(findItemProcess(rune, NewItemMover::type), nullptr);
    EXPECT_STREQ(findItemProcess(rune, NewItemMover::type)->getName(), "RuneMover");
}

TEST_F(MachineryTest, SpitRoastsItsChosenMeat)
{
    // Two flag bits choose the roast: neither gives 3545, one alone gives 3546 or 3547, and both
    // together give -1, meaning no roast.
    EXPECT_EQ(spitRoastType(0), 3545);
    EXPECT_EQ(spitRoastType(0x8000), 3546);
    EXPECT_EQ(spitRoastType(0x10000), 3547);
    EXPECT_EQ(spitRoastType(0x18000), -1);

    Item* spit = world.add(859, {4000, 4000, 0});
    sendUsecodeEvent(spit, usecodeEvent::FastArea, nullptr, 1, 0);
    ASSERT_EQ(world.ofType(3545).size(), 1u);
    // The roast sits 5 back along y and 58 up from the spit at (4000, 4000, 0).
    EXPECT_EQ(world.state(world.ofType(3545)[0]).position, WorldPoint(4000, 3995, 58));
    sendUsecodeEvent(spit, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(world.ofType(3545).size(), 1u) << "the roast on the spit is used again";
    EXPECT_STREQ(findItemProcess(world.ofType(3545)[0], NewItemMover::type)->getName(), "PigOnASpit");

    Item* both = world.add(859, {6000, 6000, 0}, Item::flagShown | 0x18000);
    sendUsecodeEvent(both, usecodeEvent::Use, nullptr, 1, 0);
    // Flag 0x4000 marks a started spit. It is set even when the choice yields no roast, so it must
    // not be read as proof that a roast exists.
    EXPECT_TRUE(both->flags() & 0x4000);
    EXPECT_TRUE(world.ofType(3546).empty() && world.ofType(3547).empty()) << "both choices roast nothing";

    // A trigger's signal starts (1) and stops (2) a spit as a use does.
    Item* triggered = world.add(859, {8000, 8000, 0}, Item::flagShown | 0x8000);
    sendUsecodeEvent(triggered, usecodeEvent::Trigger, nullptr, 1, 0);
    EXPECT_TRUE(triggered->flags() & 0x4000);
    EXPECT_EQ(world.ofType(3546).size(), 1u);
    sendUsecodeEvent(triggered, usecodeEvent::Trigger, nullptr, 2, 0);
    EXPECT_FALSE(triggered->flags() & 0x4000);

    Item* bellows = world.add(885, {0, 0, 0});
    sendUsecodeEvent(bellows, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_NE(findItemProcess(bellows, AnimateBellowsProcess::type), nullptr);
    // A single frame ends the process. The next use still starts none, so whatever blocks it
    // outlasts the process.
    frames(1);
    EXPECT_EQ(findItemProcess(bellows, AnimateBellowsProcess::type), nullptr);
    sendUsecodeEvent(bellows, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(findItemProcess(bellows, AnimateBellowsProcess::type), nullptr) << "used once for good";
}

// The mortar's texts come from the miscellaneous archive and take any key.
TEST_F(MachineryTest, MortarGrindsReagentsAndSaysItsTextsByNumber)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/static");
    // Widens plain ASCII to two bytes a character, low byte first, so "S" becomes 53 00 in hex.
    // The braces build a string of the two characters; parentheses would mean a repeat count.
    const auto utf16 = [](const std::string& text) {
        std::string bytes;
        for (char c : text)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    // The miscellaneous archive opens only beside a key table and a text archive.
    ASSERT_TRUE(HashTableWriter::write(dir.path() + "/static/text.dat", {{"Hello.", 1}}, 31));
    ASSERT_TRUE(testsupport::ArchiveWriter(2).entry(1, utf16("Salut.")).writeTo(dir.path() + "/static/text.flx"));
    ASSERT_TRUE(testsupport::ArchiveWriter(280)
                    .entry(269, utf16("Moudre QUOI ?"))
                    .entry(270, utf16("Impossible."))
                    .writeTo(dir.path() + "/static/misctext.flx"));
    // The folder is global, so the old value is put back at the end. Between here and there the
    // checks are EXPECT, as a failing ASSERT would return early and leave later tests with the
    // temporary folder.
    const std::string savedFolder = dataFolder;
    dataFolder = dir.path();
    // Must follow each change of dataFolder and come before the texts are opened.
    dataFileNames.reset();
    TextManager::open(false);

    Item* mortar = world.add(2167, {0, 0, 0});
    Item* reagent = world.add(2195, {300, 0, 0});
    sendUsecodeEvent(mortar, usecodeEvent::Use, nullptr, 0, 0);
    // Use just asks for a target; the pick is answered by the waiting process in the next frame.
    world.pickedItem = reagent;
    frames(1);
    EXPECT_EQ(world.ofType(1388).size(), 1u);
    EXPECT_FALSE(world.state(reagent).destroyed);
    sendUsecodeEvent(mortar, usecodeEvent::Use, nullptr, 0, 0);
    // Picking the mortar itself is refused: no second 1388 appears, and entry 270 follows the
    // second prompt.
    world.pickedItem = mortar;
    frames(1);
    EXPECT_EQ(world.ofType(1388).size(), 1u);
    EXPECT_EQ(world.messages, (std::vector<std::string>{"Moudre QUOI ?", "Moudre QUOI ?", "Impossible."}));
    EXPECT_EQ(world.messageSwitches, std::vector<bool>(3, true));

    TextManager::close();
    dataFolder = savedFolder;
    dataFileNames.reset();
}

TEST_F(MachineryTest, MachineryRecordsRoundTripAndNamesAreBounded)
{
    Item* item = withNodes(2607, {51, 52});
    // Held for the whole test, so a handle to the item exists while the processes are made, saved
    // and ended.
    const ItemHandle kept(item);
    UsecodeArgs args;
    args.item = item;
    expectRoundTrip(new AnimateClockProcess(args));
    expectRoundTrip(new AnimateBellowsProcess(args));
    expectRoundTrip(new UseMortarProcess);
    expectRoundTrip(new AnimateWindmill(args));
    expectRoundTrip(new SafeItemRotationProcess(item, item, Vector3(0, 1, 0), "WaterWheel"));

    auto* rotation = new SafeItemRotationProcess(item, item, Vector3(0, 1, 0), "WaterWheel");
    std::vector<std::uint8_t> bytes = testsupport::savedProcess(*rotation);
    // The original is ended and run out of the table before its altered record is loaded.
    rotation->terminate();
    runProcesses();
    // Relies on the name being the last 64 bytes of the record; a field saved after it would break
    // this. With all 64 overwritten, loading has to keep 63 characters and supply the terminator.
    std::memset(bytes.data() + bytes.size() - 64, 'A', 64); // no terminator
    SafeItemRotationProcess* loaded = restored<SafeItemRotationProcess>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::strlen(loaded->moverName()), 63u);
}

} // namespace machinerytest
