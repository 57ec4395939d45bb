#include "audio/SoundAssociation.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SoundTemplate.h"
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

namespace {

using namespace sounddata;

constexpr int HummingType = 700;
constexpr int SilentType = 701;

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
    bool itemPosition(const ItemHandle& item, Vector3* p, Vector3* f) override
    {
        *p = Vector3(10, 0, 0);
        *f = Vector3(0, -1, 0);
        return item.get() != nullptr;
    }
    int itemType(const ItemHandle& item) override { return item.get() ? item.get()->type() : -1; }
    std::uint32_t itemFlags(const ItemHandle& item) override { return item.get() ? 0x10u : 0u; }
    void markItemHasSounds(const ItemHandle&) override {}
    bool associationTemplate(const ItemHandle&, int* id) override
    {
        *id = 7;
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
        soundSettings.loopbackRate = 22050;
        ItemHandleTable::destroy();
        ItemHandleTable::init();
        ItemHandleTable::setCurrentStore(&store);
        const std::string hum = pcmBytes(std::vector<std::int16_t>(22050, 2000));
        testsupport::ArchiveWriter sfx(2);
        sfx.entry(1, sampleEntry(makeHeader(1, "hum", 22050, 16, 1, 0, static_cast<std::uint32_t>(hum.size())), hum));
        ASSERT_TRUE(sfx.writeTo(dir.file("sfx.flx")));
        SfxCategoryRecord open;
        open.id = 2;
        std::strcpy(open.name, "Open");
        testsupport::ArchiveWriter categories(3);
        categories.entry(2, categoryBytes(open));
        ASSERT_TRUE(categories.writeTo(dir.file("sfxcat.flx")));
        SoundTemplateHeader header;
        header.id = 7;
        std::strcpy(header.name, "Hum");
        header.coneInside = header.coneOutside = 360;
        header.minDistance = 1;
        header.maxDistance = 100;
        SoundVariant humming;
        humming.sampleNumber = 1;
        humming.volume = 100;
        humming.weight = 1;
        testsupport::ArchiveWriter templates(8);
        templates.entry(7, templateEntry(header, {{open, {humming}}}));
        ASSERT_TRUE(templates.writeTo(dir.file("sfxtmpl.flx")));
        testsupport::ArchiveWriter associations(SilentType + 1);
        associations.entry(HummingType, u32Bytes(7));
        ASSERT_TRUE(associations.writeTo(dir.file("sfxassoc.flx")));
        ASSERT_TRUE(testsupport::openSoundFolder(dir, {"music.flx", "speech.flx", "sfxenv.flx"}));
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        ASSERT_TRUE(manager->init(nullptr));
        installGameSoundWorld();
        soundWorld = &world;
        std::memset(bytes, 0, sizeof bytes);
        item()->setType(HummingType);
    }

    void TearDown() override
    {
        uninstallGameSoundWorld();
        soundWorld = nullptr;
        manager.reset();
        closeSoundDatabase();
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::destroy();
        soundSettings = SoundSettings{};
    }

    Item* item() { return Item::at(bytes); }
    int status()
    {
        ItemHandle handle(item());
        return manager->getItemSoundStatus(handle);
    }

    testsupport::TempDir dir;
    MapHandleStore store{3};
    NearWorld world;
    alignas(8) std::uint8_t bytes[64];
    std::unique_ptr<SoundManager> manager;
};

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

TEST_F(GameItemSoundTest, WithoutTheHooksNothingPlays)
{
    uninstallGameSoundWorld();
    EXPECT_FALSE(item()->playSound("Open", "Hum", 0));
    EXPECT_FALSE(item()->playSoundForType("Open", HummingType, 0));
    SoundTemplate sound;
    EXPECT_FALSE(item()->loadSoundTemplate(&sound));
    item()->stopSound();
    EXPECT_FALSE(item()->isSoundPlaying(true));
}

} // namespace
