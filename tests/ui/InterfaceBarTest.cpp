// The heads-up bar's availability, modes, slot switch, flashes, sounds and pick-up notes, with its
// element gumps under a root and a host that records what it plays.

#include "ui/InterfaceBar.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SoundTemplate.h"
#include "Gumps/GumpLibrary.h"
#include "tests/support/SampleSoundFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TypeFileWriter.h"
#include "tests/ui/FakeHudHost.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "tools/HudArt.h"
#include "tools/SampleSounds.h"
#include "ui/HudElement.h"
#include "ui/ToolbeltGump.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"

namespace {

using Sound = InterfaceBar::Sound;

// Drives the heads-up bar through availability, modes, switches and signals, and reads the outcome
// as numbers of flashing elements and of sounds the fake host recorded. flashed() and played()
// both answer and empty what has gathered, so a test calls them once to discard what its setup
// caused and again after a step. The last test needs no bar and checks that the sample sound files
// hold what the bar names. The table made here gives 1600 types their own number as base, except
// five piles that share base 908.
std::vector<int> baseTypes()
{
    std::vector<int> bases(1600);
    for (int t = 0; t < 1600; ++t)
        bases[static_cast<std::size_t>(t)] = t;
    for (int pile : {1279, 1280, 1281, 1282, 1519})
        bases[static_cast<std::size_t>(pile)] = 908;
    return bases;
}

struct InterfaceBarTest : ::testing::Test {
    InterfaceBarTest() : world(baseTypes())
    {
        const auto art = HudArt::bitmaps();
        // art is local to the constructor, so the lambda keeps its own copy for later lookups.
        gumps::setBitmapSource([art](int n) {
            const auto found = art.find(n);
            return found == art.end() ? std::vector<std::uint8_t>() : found->second;
        });
        gumps::displayBits = 8;
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
        // Built last, when the root that becomes the parent and the bitmap source are in place.
        bar.buildElements(root);
    }
    ~InterfaceBarTest() override
    {
        // The bar lets go of its elements before the root above them is removed; the other way
        // round it could be left holding gumps that went with the root.
        bar.closeElements();
        dispatcher.removeAllRoots();
        gumps::setBitmapSource(nullptr);
    }

    // Elements flashing now, in number order; every flash is then let run out.
    std::vector<int> flashed()
    {
        std::vector<int> out;
        // The toolbelt is asked through toolbelt() where getElement() has nothing to give for its
        // number. The upward scan sorts the result, so Spellbook with its chained element 1 is
        // expected as {1, 7}.
        for (int n = 0; n < InterfaceBar::ElementCount; ++n)
            if (HudElement* element = bar.getElement(n); element ? element->isFlashing()
                                                                 : n == InterfaceBar::Toolbelt && bar.toolbelt()->isFlashing())
                out.push_back(n);
        // 100 seconds outlasts the flashes used here, and the elements are then rendered to settle
        // them. Without this the next call would report old flashes again.
        host.clock += 100000;
        bar.toolbelt()->surface.render(*bar.toolbelt());
        for (int n = 0; n < InterfaceBar::ElementCount; ++n)
            if (HudElement* element = bar.getElement(n); element && element->isFlashing())
                element->surface.render(*element);
        return out;
    }
    // Takes the recorded sounds and leaves an empty list, so a second call in a row gives nothing.
    std::vector<int> played() { return std::exchange(host.sounds, {}); }

    FakeHudHost host;
    FakeUsecodeWorld world;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
    // Declared last and so destroyed first, before the dispatcher, world and host.
    InterfaceBar bar;
};

TEST_F(InterfaceBarTest, AvailabilityChainsFlashesAndSoundsOnlyTheFirstTime)
{
    EXPECT_TRUE(bar.isAvailable(InterfaceBar::Breath));
    EXPECT_FALSE(bar.isShown(InterfaceBar::Breath));
    bar.setMode(0);
    for (int n = 0; n < InterfaceBar::ElementCount; ++n)
        EXPECT_FALSE(bar.isShown(n)) << n;

    // The rows build on each other. Spellbook brings element 1 along and Journal element 0, with
    // one sound for the pair. Asking for Spellbook again causes neither flash nor sound, and
    // Weapon flashes silently.
    const struct {
        int element;
        std::vector<int> available;   // newly available, chained ones included
        std::vector<int> flashes;
        std::vector<int> sounds;
    } cases[] = {
        {InterfaceBar::Spellbook, {7, 1}, {1, 7}, {Sound::GetOtherPart}},
        {InterfaceBar::Spellbook, {7, 1}, {}, {}},
        {InterfaceBar::Journal, {8, 0}, {0, 8}, {Sound::GetOtherPart}},
        {InterfaceBar::Toolbelt, {9}, {9}, {Sound::GetBelt}},
        {InterfaceBar::Compass, {5}, {5}, {Sound::GetOtherPart}},
        {InterfaceBar::Backpack, {6}, {6}, {Sound::GetOtherPart}},
        {InterfaceBar::Weapon, {4}, {4}, {}},
    };
    for (const auto& c : cases) {
        bar.setAvailable(c.element, true);
        for (int n : c.available)
            EXPECT_TRUE(bar.isAvailable(n) && bar.isShown(n)) << c.element << " -> " << n;
        EXPECT_EQ(flashed(), c.flashes) << c.element;
        EXPECT_EQ(played(), c.sounds) << c.element;
    }
    EXPECT_EQ(static_cast<HudElement*>(bar.getElement(InterfaceBar::Backpack))->getIndex(), InterfaceBar::Backpack);
}

TEST_F(InterfaceBarTest, ModesAndTheSlotSwitchDecideWhatShows)
{
    bar.setMode(1);
    // Being available and being shown are separate: mode 1 hides the toolbelt though it becomes
    // available, and mode 0 then shows it without another setAvailable(). setMode() answers the
    // mode it replaced.
    bar.setAvailable(InterfaceBar::Toolbelt, true);
    EXPECT_TRUE(bar.isAvailable(InterfaceBar::Toolbelt));
    EXPECT_FALSE(bar.isShown(InterfaceBar::Toolbelt));
    EXPECT_FALSE(bar.toolbelt()->state & Gump::Visible);
    EXPECT_EQ(bar.setMode(0), 1);
    EXPECT_TRUE(bar.isShown(InterfaceBar::Toolbelt));
    EXPECT_TRUE(bar.toolbelt()->state & Gump::Visible);
    bar.setMode(2);
    EXPECT_FALSE(bar.isShown(InterfaceBar::Toolbelt));

    // Neither slot bar available: the switch stays.
    EXPECT_TRUE(bar.showSlots(false));
    // showSlots() answers the former value, so a second true proves that the first call did not
    // turn the switch off.
    EXPECT_TRUE(bar.showSlots(false));
    bar.setAvailable(InterfaceBar::Armour, true);
    EXPECT_TRUE(bar.isShown(InterfaceBar::Armour));
    // With Armour available the switch does move: it answers the old true, and Weapon, made
    // available next, stays hidden until the switch is on again.
    EXPECT_TRUE(bar.showSlots(false));
    bar.setAvailable(InterfaceBar::Weapon, true);
    EXPECT_FALSE(bar.isShown(InterfaceBar::Weapon));
    EXPECT_FALSE(bar.showSlots(true));
    EXPECT_TRUE(bar.isShown(InterfaceBar::Weapon) && bar.isShown(InterfaceBar::Armour));
    EXPECT_TRUE(bar.toggleSlots());
    EXPECT_FALSE(bar.isShown(InterfaceBar::Weapon));

    // Element numbers outside the table are ignored.
    for (int n : {-1, 11, 8192}) {
        bar.setAvailable(n, true);
        bar.setShown(n, true);
    }
    EXPECT_FALSE(bar.isAvailable(8192));
}

TEST_F(InterfaceBarTest, SignalsFlashAndSoundByTheirSwitches)
{
    for (int n : {0, 1, 7, 8})
        bar.setAvailable(n, true);
    // Becoming available flashes and sounds too; both are drained so that the table sees the
    // signals alone.
    flashed();
    played();
    // Pointers to members let one loop send each signal twice, first with both switches on and
    // then with both off, when nothing may flash or sound.
    const struct {
        void (InterfaceBar::*signal)();
        int element;
        int sound;
    } cases[] = {
        {&InterfaceBar::signalHealthGain, 0, Sound::IncreaseHealth},
        {&InterfaceBar::signalManaGain, 1, Sound::IncreaseMana},
        {&InterfaceBar::signalHealthLoss, 0, Sound::DecreaseHealth},
        {&InterfaceBar::signalManaLoss, 1, Sound::DecreaseMana},
        {&InterfaceBar::signalSpellBound, 7, Sound::BindSpell},
        {&InterfaceBar::signalJournalNote, 8, Sound::AddJournalNote},
    };
    for (const auto& c : cases) {
        (bar.*c.signal)();
        EXPECT_EQ(flashed(), std::vector<int>{c.element});
        EXPECT_EQ(played(), std::vector<int>{c.sound});
        bar.setFlashEnabled(false);
        bar.setSoundsEnabled(false);
        (bar.*c.signal)();
        EXPECT_EQ(flashed(), std::vector<int>{});
        EXPECT_EQ(played(), std::vector<int>{});
        bar.setFlashEnabled(true);
        bar.setSoundsEnabled(true);
    }

    // The map flashes the backpack's item animation even with flashing off.
    bar.setAvailable(InterfaceBar::Backpack, true);
    flashed();
    played();
    bar.setFlashEnabled(false);
    bar.setMapAvailable(true);
    EXPECT_TRUE(bar.isAvailable(InterfaceBar::Map));
    // Animation 2 is the backpack's item flash. The sound is still expected, as flashing alone was
    // turned off.
    EXPECT_EQ(bar.getElement(InterfaceBar::Backpack)->flashAnimation(), 2);
    EXPECT_EQ(played(), std::vector<int>{Sound::ItemSmall});
}

// The map handed over in a talk: available, the small item sound only while sounds are on, and the
// backpack's item animation whatever the switches.
TEST_F(InterfaceBarTest, GivenMapSoundFollowsTheSoundSwitchAndTheBackpackAlwaysFlashes)
{
    bar.setAvailable(InterfaceBar::Backpack, true);
    for (const bool switches : {true, false}) {
        SCOPED_TRACE(switches ? "switches on" : "switches off");
        flashed();
        played();
        bar.setFlashEnabled(switches);
        bar.setSoundsEnabled(switches);
        // On the second pass the map is already available, yet the backpack must flash again,
        // whereas setAvailable() reacts the first time only.
        bar.setMapAvailable(true);
        EXPECT_TRUE(bar.isAvailable(InterfaceBar::Map));
        EXPECT_EQ(bar.getElement(InterfaceBar::Backpack)->flashAnimation(), 2);
        EXPECT_EQ(played(), switches ? std::vector<int>{Sound::ItemSmall} : std::vector<int>{});
    }
    bar.setMapAvailable(false);
    EXPECT_FALSE(bar.isAvailable(InterfaceBar::Map));
}

TEST_F(InterfaceBarTest, JournalNoteSignalNeedsTheJournal)
{
    // A new bar has its sounds on, so the silence comes from the missing journal and not from the
    // switch.
    bar.signalJournalNote();
    EXPECT_EQ(played(), std::vector<int>{});
}

TEST_F(InterfaceBarTest, PickupSoundsByGoldAndVolumeClassAndTypeNotesOnce)
{
    testsupport::TempDir dir;
    std::vector<std::vector<std::uint8_t>> names(1600);
    // Type 600 carries note 77. Type 601 has -1, for which no note and no fanfare are expected.
    names[600] = testsupport::typeNameEntry(77, 0, "lantern");
    names[601] = testsupport::typeNameEntry(-1, 0, "stone");
    testsupport::writeTypeNameFile(dir.file("typename.flx"), names);
    TypeNameManager typeNames(dir.file("typename.flx"));
    ASSERT_TRUE(typeNames.open(false));
    bar.setAvailable(InterfaceBar::Backpack, true);
    flashed();
    played();

    // The piles' counts are their types' nominal ones.
    auto pile = [&](int type) { return world.add(type, WorldPoint(0, 0, 0)); };
    auto withVolume = [&](int type, int volume) {
        // The volume is written to the type and not to the item, so the lantern added later
        // without a volume has 10 as well.
        Type::get(type)->volume = static_cast<std::uint8_t>(volume);
        return world.add(type, WorldPoint(0, 0, 0));
    };
    // The rows sit on the class limits: volume 40 is small, 41 medium and 101 large. The first
    // lantern adds the fanfare after its item sound and notes 77; the second has the item sound
    // alone, because type 600 is noted by then. Swapping these two rows changes nothing, but
    // dropping one loses half of the check.
    const struct {
        Item* item;
        std::vector<int> sounds;
        std::vector<int> notes;
        int animation;
    } cases[] = {
        {pile(1279), {Sound::GoldSmall}, {}, 3},
        {pile(1280), {Sound::GoldMedium}, {}, 3},
        {pile(1281), {Sound::GoldMedium}, {}, 3},
        {pile(1519), {Sound::GoldLarge}, {}, 3},
        {pile(1282), {Sound::GoldLarge}, {}, 3},
        {withVolume(602, 40), {Sound::ItemSmall}, {}, 2},
        {withVolume(603, 41), {Sound::ItemMedium}, {}, 2},
        {withVolume(604, 101), {Sound::ItemLarge}, {}, 2},
        {withVolume(600, 10), {Sound::ItemSmall, Sound::Fanfare}, {77}, 2},
        {world.add(600, WorldPoint(0, 0, 0)), {Sound::ItemSmall}, {}, 2},
        {world.add(601, WorldPoint(0, 0, 0)), {Sound::ItemSmall}, {}, 2},
    };
    for (const auto& c : cases) {
        bar.playPickupSound(c.item, true, true);
        EXPECT_EQ(played(), c.sounds) << c.item->type();
        EXPECT_EQ(std::exchange(host.notes, {}), c.notes) << c.item->type();
        EXPECT_EQ(bar.getElement(InterfaceBar::Backpack)->flashAnimation(), c.animation) << c.item->type();
        // Ends this row's flash so that the next row starts from rest.
        flashed();
    }
    EXPECT_TRUE(bar.isNoted(600));
}

TEST(InterfaceSounds, TheSampleWorldHoldsTheTemplateWithItsFifteenCategories)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::writeSampleSounds(std::string(Q7_SOURCE_DIR) + "/data/sample-sounds.json", dir, error)) << error;
    SfxTemplateFile templates;
    SfxCategoryFile categories;
    ASSERT_TRUE(templates.open(dir.file("sound/sfxtmpl.flx"), false));
    ASSERT_TRUE(categories.open(dir.file("sound/sfxcat.flx"), false));
    SoundTemplateHeader header;
    // These lookups answer 0 for success. The name gives the header, and its id then loads the
    // template itself.
    ASSERT_EQ(templates.findByName(InterfaceBar::SoundTemplateName, &header), 0);
    SoundTemplate sound;
    ASSERT_EQ(templates.load(static_cast<int>(header.id), &sound), 0);
    for (const char* name : InterfaceBar::SoundNames) {
        SfxCategoryRecord record;
        ASSERT_EQ(categories.findByName(name, &record), 0) << name;
        SfxCategoryRecord served;
        // Being in the category file is not enough: the loaded template must also serve the
        // record's id.
        EXPECT_TRUE(sound.getCategoryHeader(record.id, &served)) << name;
    }
}

} // namespace
