#include "audio/SoundAssociation.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SoundTemplate.h"
#include "core/GameState.h"
#include "shell/GameSoundWorld.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/MapHandleStore.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/support/SoundFolder.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/WorldSoundSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

using namespace sounddata;

constexpr int HummingType = 700;
// Gets no entry in sfxassoc.flx, so looking up a template by this type fails.
constexpr int SilentType = 701;
// Its "Idle" variants: a silence of 501 ms before noon, the hum after it.
constexpr int PausingType = 702;
// Hour 9 is thus 4,860,000 and hour 15 is 8,100,000, on either side of noon at 6,480,000.
constexpr std::uint32_t UnitsPerHour = 540000;

// Every item stands beside the listener.
class NearWorld : public NullSoundWorld {
public:
    bool avatarHead(Vector3* p) override
    {
        *p = Vector3();
        return true;
    }
    bool camera(Vector3* p, Vector3* d, Quaternion* q) override
    {
        *p = Vector3();
        *d = Vector3(0, 1, 0);
        *q = Quaternion();
        return true;
    }
    bool itemHead(const ItemHandle& item, Vector3* p, Vector3* f) override { return itemPosition(item, p, f); }
    // Ten units from the listener at the origin lies between the templates' minimum distance of 1
    // and maximum of 100. An empty handle still has both outputs filled, but the answer is false.
    bool itemPosition(const ItemHandle& item, Vector3* p, Vector3* f) override
    {
        *p = Vector3(10, 0, 0);
        *f = Vector3(0, -1, 0);
        return item.get() != nullptr;
    }
    int itemType(const ItemHandle& item) override { return item.get() ? item.get()->type() : -1; }
    std::uint32_t itemFlags(const ItemHandle& item) override { return item.get() ? 0x10u : 0u; }
    void markItemHasSounds(const ItemHandle&) override {}
    // Answers 7 even for SilentType or an empty handle, so the refusals the tests expect for
    // SilentType come from the association archive and not from here.
    bool associationTemplate(const ItemHandle& item, int* id) override
    {
        *id = item.get() && item.get()->type() == PausingType ? 9 : 7;
        return true;
    }
};

// Item sound operations through the game's sound hooks, on a sound manager over the loopback
// device. Category "Open" is found, template 7 "Hum" serves it, and type 700 is associated with
// template 7.
class GameItemSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundSettings = SoundSettings{};
        // The same rate as both samples, set before the manager is initialised.
        soundSettings.loopbackRate = 22050;
        ItemHandleTable::destroy();
        ItemHandleTable::init();
        ItemHandleTable::setCurrentStore(&store);
        // At 22050 samples a second the hum lasts one second (44100 bytes) and the quiet sample
        // half a second (22050 bytes).
        const std::string hum = pcmBytes(std::vector<std::int16_t>(22050, 2000));
        const std::string quiet = pcmBytes(std::vector<std::int16_t>(11025, 0));
        testsupport::ArchiveWriter sfx(3);
        sfx.entry(1, sampleEntry(makeHeader(1, "hum", 22050, 16, 1, 0, static_cast<std::uint32_t>(hum.size())), hum))
            .entry(2, sampleEntry(makeHeader(2, "quiet", 22050, 16, 1, 0, static_cast<std::uint32_t>(quiet.size())), quiet));
        ASSERT_TRUE(sfx.writeTo(dir.file("sfx.flx")));
        SfxCategoryRecord open;
        open.id = 2;
        std::strcpy(open.name, "Open");
        SfxCategoryRecord idle;
        idle.id = 1;
        std::strcpy(idle.name, "Idle");
        testsupport::ArchiveWriter categories(3);
        categories.entry(1, categoryBytes(idle)).entry(2, categoryBytes(open));
        ASSERT_TRUE(categories.writeTo(dir.file("sfxcat.flx")));
        SoundTemplateHeader header;
        header.id = 7;
        std::strcpy(header.name, "Hum");
        // A full circle inside and outside keeps the item's facing from mattering to how it is
        // heard.
        header.coneInside = header.coneOutside = 360;
        header.minDistance = 1;
        header.maxDistance = 100;
        SoundVariant humming;
        humming.sampleNumber = 1;
        humming.volume = 100;
        humming.weight = 1;
        SoundVariant pause = humming;
        pause.sampleNumber = 2;
        // Copied after the cone and distances are filled in, so the three templates differ only in
        // number and name.
        SoundTemplateHeader silences = header;
        silences.id = 8;
        std::strcpy(silences.name, "Silences");
        SoundTemplateHeader pausing = header;
        pausing.id = 9;
        std::strcpy(pausing.name, "Hum and pause");
        // The two variants split the day: at hour 9 only the quiet one fits and at hour 15 only
        // the hum, so their equal weights leave nothing to chance.
        SoundVariant morning = pause;
        morning.endHour = 12;
        SoundVariant afternoon = humming;
        afternoon.id = 1;
        afternoon.firstHour = 12;
        afternoon.endHour = 24;
        testsupport::ArchiveWriter templates(10);
        // The size is one more than the highest entry number, 9 here; the association archive
        // below is sized by the same rule.
        templates.entry(7, templateEntry(header, {{open, {humming}}}))
            .entry(8, templateEntry(silences, {{idle, {pause}}}))
            .entry(9, templateEntry(pausing, {{idle, {morning, afternoon}}}));
        ASSERT_TRUE(templates.writeTo(dir.file("sfxtmpl.flx")));
        testsupport::ArchiveWriter associations(PausingType + 1);
        associations.entry(HummingType, u32Bytes(7)).entry(PausingType, u32Bytes(9));
        ASSERT_TRUE(associations.writeTo(dir.file("sfxassoc.flx")));
        // Every archive above has to be in the folder before it is opened, and the manager is
        // initialised only after that.
        ASSERT_TRUE(testsupport::openSoundFolder(dir, {"music.flx", "speech.flx", "sfxenv.flx"}));
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        ASSERT_TRUE(manager->init(nullptr));
        installGameSoundWorld();
        // Set after the install, so that NearWorld is the world in place whatever the install put
        // there.
        soundWorld = &world;
        std::memset(bytes, 0, sizeof bytes);
        item()->setType(HummingType);
    }

    void TearDown() override
    {
        uninstallGameSoundWorld();
        soundWorld = nullptr;
        // The manager goes first, while the sound database and the handle table it worked with
        // still exist.
        manager.reset();
        closeSoundDatabase();
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::destroy();
        soundSettings = SoundSettings{};
    }

    Item* item() { return Item::at(bytes); }
    int status()
    {
        // The handle lives only for this query, so asking for the status leaves no reference on
        // the item.
        ItemHandle handle(item());
        return manager->getItemSoundStatus(handle);
    }

    testsupport::TempDir dir;
    MapHandleStore store{3};
    NearWorld world;
    // Storage for the one item, viewed in place by Item::at without a constructor; SetUp clears it
    // before setting the type, so each test begins with a blank item.
    alignas(8) std::uint8_t bytes[64];
    std::unique_ptr<SoundManager> manager;
};

// A null template name is enough when the category exists, as "Open" alone finds a sound. By type
// both parts must be known: type 700 fails under "Shut", and type 701 fails under "Open".
TEST_F(GameItemSoundTest, PlayingAnswersWhetherTheNamesWereFound)
{
    struct Case {
        const char* category;
        const char* templateName;
        int type;  // -1: play by names
        bool found;
    };
    const Case cases[] = {
        {"Open", "Hum", -1, true},         {"Open", nullptr, -1, true}, {"Shut", "Hum", -1, false},
        {"Open", "Buzz", -1, false},       {"Open", nullptr, HummingType, true},
        {"Open", nullptr, SilentType, false}, {"Shut", nullptr, HummingType, false},
    };
    for (const Case& c : cases) {
        const bool answer = c.type < 0 ? item()->playSound(c.category, c.templateName, 0)
                                       : item()->playSoundForType(c.category, c.type, 0);
        EXPECT_EQ(answer, c.found) << c.category << " " << (c.templateName ? c.templateName : "-") << " " << c.type;
    }
}

TEST_F(GameItemSoundTest, ATemplateSoundPlaysLoopsOnlyOnOneAndStops)
{
    ASSERT_TRUE(item()->playSound("Open", "Hum", 1));
    EXPECT_EQ(status(), SoundBuffer::Playing);
    EXPECT_TRUE(item()->isSoundPlaying(false));
    EXPECT_TRUE(item()->isSoundPlaying(true));
    item()->setSoundFlag(3);
    EXPECT_EQ(manager->associations().front()->soundFlag, 3);
    item()->stopSound();
    EXPECT_EQ(status(), SoundBuffer::Stopped);
    EXPECT_FALSE(item()->isSoundPlaying(true));

    // Both 1 and 2 are non-zero and both play, but only 1 may loop. The front association is
    // fetched again after each call rather than kept, as a new play may change it.
    ASSERT_TRUE(item()->playSoundForType("Open", HummingType, 1));
    EXPECT_TRUE(manager->associations().front()->buffer->isLooping());
    ASSERT_TRUE(item()->playSoundForType("Open", HummingType, 2));
    EXPECT_FALSE(manager->associations().front()->buffer->isLooping());
}

TEST_F(GameItemSoundTest, TheTemplateComesFromTheTypesAssociation)
{
    SoundTemplate sound;
    ASSERT_TRUE(item()->loadSoundTemplate(&sound));
    SoundTemplateHeader header;
    ASSERT_TRUE(sound.getHeader(&header));
    EXPECT_EQ(header.id, 7u);
    item()->setType(SilentType);
    EXPECT_FALSE(item()->loadSoundTemplate(&sound));
}

// A silence an item's sound picks is a pause of its length: the item asks for no buffer until it
// has run out, then plays its next variant.
TEST_F(GameItemSoundTest, ASilenceKeepsTheItemQuietForItsLength)
{
    // Static because the clock settings take plain functions, whose lambdas cannot capture locals.
    // Both are assigned before use, so a repeated run starts from the same time.
    static std::uint32_t ticks;
    static std::uint32_t timeOfDay;
    ticks = 1000;
    timeOfDay = 9 * UnitsPerHour;
    soundSettings.tickCount = [] { return ticks; };
    soundSettings.timeOfDay = [] { return timeOfDay; };
    // Sound is switched on just while the item enters, which is what gives it its association, and
    // then put back as it was.
    const bool soundWas = std::exchange(soundSwitch, true);
    item()->setType(PausingType);
    WorldSoundSink::itemEntered(item());
    soundSwitch = soundWas;
    ASSERT_EQ(manager->associations().size(), 1u);
    const SoundAssociation& sound = *manager->associations().front();
    manager->update();
    // 11025 samples of 2 bytes are 22050 bytes; divided by 44 bytes a millisecond in whole numbers
    // that gives 501, not the exact 500.
    EXPECT_EQ(sound.silence, 11025 * 2 / 44);
    EXPECT_FALSE(sound.buffer);
    // The hour moves past noon while the silence still runs, so the next variant chosen is the
    // hum. The silence began at tick 1000: at 1500 one millisecond is left, and at 1501 it is
    // over.
    timeOfDay = 15 * UnitsPerHour;
    ticks += 500;
    manager->update();
    EXPECT_FALSE(sound.buffer) << "a millisecond of the silence is left";
    ticks += 1;
    manager->update();
    ASSERT_TRUE(sound.buffer);
    EXPECT_EQ(sound.buffer->getStatus(), SoundBuffer::Playing);
}

TEST_F(GameItemSoundTest, WithoutTheHooksNothingPlays)
{
    // TearDown uninstalls again after this, so a second uninstall must do no harm. Without hooks
    // the questions answer false and stopSound simply returns.
    uninstallGameSoundWorld();
    EXPECT_FALSE(item()->playSound("Open", "Hum", 0));
    EXPECT_FALSE(item()->playSoundForType("Open", HummingType, 0));
    SoundTemplate sound;
    EXPECT_FALSE(item()->loadSoundTemplate(&sound));
    item()->stopSound();
    EXPECT_FALSE(item()->isSoundPlaying(true));
}

} // namespace
