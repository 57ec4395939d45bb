/*
 * Runs the sound manager against a made-up world of six items and listens to what its device
 * renders. The fixture writes small sample, category and template archives, opens the database,
 * and places the items in a row along x. Tests then add associations or one-shots and call frames,
 * which renders audio, moves a fake clock and updates the manager by the same step. What they
 * check is which items sound, how loud the output is and what the dump says.
 */
#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SoundDatabase.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/MapHandleStore.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/support/SoundFolder.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace soundassociationtest {

using namespace sounddata;

// The manager's clock, moved only by frames. It isn't set back between tests, so time never runs
// backwards.
std::uint32_t clockTicks = 0;
std::uint32_t tick() { return clockTicks; }

// Answers the manager's questions about the world from two fields that tests may change at will:
// the listener's position and a map of item places. The head of the listener and the camera are at
// the same point.
class ItemWorld : public NullSoundWorld {
public:
    bool avatarHead(Vector3* p) override { *p = listener; return true; }
    bool camera(Vector3* p, Vector3* d, Quaternion* q) override
    {
        *p = listener;
        *d = Vector3(0, 1, 0);
        *q = Quaternion();
        return true;
    }
    bool itemHead(const ItemHandle& item, Vector3* p, Vector3* f) override { return itemPosition(item, p, f); }
    bool itemPosition(const ItemHandle& item, Vector3* p, Vector3* f) override
    {
        // An item without a place reports false instead of some default position.
        auto it = places.find(item.get());
        if (it == places.end())
            return false;
        *p = it->second;
        *f = Vector3(0, -1, 0);
        return true;
    }
    // An empty handle has type -1 and no flags.
    int itemType(const ItemHandle& item) override { return item.get() ? 700 : -1; }
    std::uint32_t itemFlags(const ItemHandle& item) override { return item.get() ? 0x10u : 0u; }
    // Every item asks for template 7, the hum.
    bool associationTemplate(const ItemHandle&, int* id) override
    {
        *id = 7;
        return true;
    }
    void markItemHasSounds(const ItemHandle&) override {}

    Vector3 listener;
    std::map<const Item*, Vector3> places;
};

// Holds everything the manager reaches through globals: settings, handle table, world and
// database. SetUp puts these in place before the manager is made, and TearDown takes them down in
// reverse dependence.
class SoundAssociationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundSettings = SoundSettings{};
        // The same rate as the samples, so 2205 rendered frames are 100 ms.
        soundSettings.loopbackRate = 22050;
        soundSettings.tickCount = tick;
        // Destroyed first, so that the table starts empty whatever ran before.
        ItemHandleTable::destroy();
        ItemHandleTable::init();
        soundWorld = &world;
        // One second at a constant level of 2000. The click below lasts 0.1 s at 16000, 8 times as
        // high, so the two can be told apart by loudness alone.
        const std::string hum = pcmBytes(std::vector<std::int16_t>(22050, 2000));
        // 2000 values over two channels are 1000 stereo frames.
        const std::string stereo = pcmBytes(std::vector<std::int16_t>(2000, 2000));
        const std::string click = pcmBytes(std::vector<std::int16_t>(2205, 16000));
        testsupport::ArchiveWriter sfx(4);
        sfx.entry(1, sampleEntry(makeHeader(1, "hum", 22050, 16, 1, 0, static_cast<std::uint32_t>(hum.size())), hum))
            .entry(2, sampleEntry(makeHeader(2, "wide", 22050, 16, 2, 0, static_cast<std::uint32_t>(stereo.size())), stereo))
            .entry(3, sampleEntry(makeHeader(3, "click", 22050, 16, 1, 0, static_cast<std::uint32_t>(click.size())), click));
        ASSERT_TRUE(sfx.writeTo(dir.file("sfx.flx")));
        SfxCategoryRecord idle;
        idle.id = 1;
        std::strcpy(idle.name, "Idle");
        SfxCategoryRecord open = idle;
        open.id = 2;
        std::strcpy(open.name, "Open");
        testsupport::ArchiveWriter categories(3);
        categories.entry(1, categoryBytes(idle)).entry(2, categoryBytes(open));
        ASSERT_TRUE(categories.writeTo(dir.file("sfxcat.flx")));
        SoundTemplateHeader header;
        header.id = 7;
        std::strcpy(header.name, "Hum");
        header.coneInside = 360;
        header.coneOutside = 360;
        header.minDistance = 1;
        header.maxDistance = 100;
        SoundVariant humming;
        humming.sampleNumber = 1;
        humming.volume = 100;
        humming.weight = 1;
        // Copies of humming that change only the sample, so the variant numbers are the same in
        // all of them.
        SoundVariant wide = humming;
        wide.sampleNumber = 2;
        SoundVariant clicking = humming;
        clicking.sampleNumber = 3;
        SoundTemplateHeader clicks = header;
        clicks.id = 8;
        std::strcpy(clicks.name, "Click");
        testsupport::ArchiveWriter templates(9);
        // Template 7 has the hum under Idle and the stereo sample under Open. Template 8 has only
        // the click, under Open.
        templates.entry(7, templateEntry(header, {{idle, {humming}}, {open, {wide}}}))
            .entry(8, templateEntry(clicks, {{open, {clicking}}}));
        ASSERT_TRUE(templates.writeTo(dir.file("sfxtmpl.flx")));
        ASSERT_TRUE(testsupport::openSoundFolder(dir, {"music.flx", "speech.flx", "sfxassoc.flx", "sfxenv.flx"}));
        // Gives five buffers for six items, which is what the handover test depends on.
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        ASSERT_TRUE(manager->init(nullptr));
        // The items are plain zeroed storage of 64 bytes each, and none is ever constructed.
        std::memset(bytes, 0, sizeof bytes);
        for (int i = 0; i < 6; ++i) {
            Item* item = Item::at(bytes[i]);
            // The row is released only after the handle has loaded it, so it isn't given up in
            // between. From then on the handle alone keeps it.
            const std::uint32_t row = ItemHandleTable::acquireInStore(item, &store);
            items[i].load(row);
            ItemHandleTable::release(row);
            // The items stand at x = 100, 200 and so on up to 600.
            world.places[item] = Vector3(100.0f * (i + 1), 0, 0);
        }
    }

    // The manager goes first, while the handles, database and world it uses still exist. The
    // handles are released before their table is destroyed.
    void TearDown() override
    {
        manager.reset();
        for (ItemHandle& item : items)
            item.release();
        closeSoundDatabase();
        ItemHandleTable::destroy();
        soundWorld = nullptr;
        soundSettings = SoundSettings{};
    }

    // The loudest sample of the frames' output.
    float frames(int n)
    {
        // 2205 frames of two interleaved channels.
        std::vector<float> out(2 * 2205);
        float loudest = 0.0f;
        for (int i = 0; i < n; ++i) {
            manager->device()->render(out.data(), 2205);
            for (float v : out)
                loudest = std::max(loudest, std::fabs(v));
            // 100 ms, the length of the audio just rendered; the clock and the sound must advance
            // together. The update comes after the render, so a sound it starts is first heard in
            // the next frame. That is why tests let a frame or two pass before they measure.
            clockTicks += 100;
            manager->update();
        }
        return loudest;
    }

    std::vector<bool> sounding()
    {
        std::vector<bool> s;
        for (const ItemHandle& item : items)
            s.push_back(manager->getItemSoundStatus(item) == SoundBuffer::Playing);
        return s;
    }

    testsupport::TempDir dir;
    MapHandleStore store{3};
    // Aligned for the Item objects that are laid over these bytes.
    alignas(8) std::uint8_t bytes[6][64];
    ItemHandle items[6];
    ItemWorld world;
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundAssociationTest, SixItemsOnFiveBuffersHandOverAsTheListenerMoves)
{
    for (const ItemHandle& item : items)
        ASSERT_EQ(manager->addItemAssociation(item, true), SoundManager::Done);
    frames(2);
    EXPECT_EQ(sounding(), (std::vector<bool>{true, true, true, true, true, false}));
    // From x = 700 the first item, at 100, is now the farthest at 600 away, and the sixth the
    // nearest at 100. The buffer has to pass from one to the other.
    world.listener = Vector3(700, 0, 0);
    // 800 ms, time enough for the manager to give up one sound and start another.
    frames(8);
    EXPECT_EQ(sounding(), (std::vector<bool>{false, true, true, true, true, true}));
}

TEST_F(SoundAssociationTest, OneShotsTooFarAreDroppedAndStereoSamplesAreRefused)
{
    for (int i = 0; i < 5; ++i)
        manager->addItemAssociation(items[i], true);
    frames(2);
    // The sixth is beyond the five nearest: its one-shot is refused and its association goes again.
    EXPECT_EQ(manager->playItemSound(items[5], 2, false), SoundManager::Failed);
    // The refused item must not stay behind as a sixth association.
    EXPECT_EQ(manager->associations().size(), 5u);
    // A stereo sample on an item's pooled buffer.
    EXPECT_EQ(manager->playItemTemplateSound(items[0], 7, 2, false), SoundManager::Failed);
    EXPECT_EQ(manager->removeItemSounds(items[0]), SoundManager::Done);
    // With its sounds removed the item has no status to report, which is Failed rather than a
    // stopped state.
    EXPECT_EQ(manager->getItemSoundStatus(items[0]), SoundManager::Failed);
}

// After a one-shot of another template the item's idle sound comes back, though the variant
// numbers of the two are the same.
TEST_F(SoundAssociationTest, TheIdleSoundReturnsAfterAOneShot)
{
    // At the first item's own position, so distance takes nothing away from either sound.
    world.listener = Vector3(100, 0, 0);
    ASSERT_EQ(manager->addItemAssociation(items[0], true), SoundManager::Done);
    frames(2);
    // Measured after two frames, when the hum has started.
    const float hum = frames(2);
    ASSERT_GT(hum, 0.0f);
    ASSERT_EQ(manager->playItemTemplateSound(items[0], 8, 2, false), SoundManager::Done);
    // The click's samples are 8 times as high as the hum's; asking for 4 times leaves room for the
    // mixing.
    EXPECT_GT(frames(2), 4.0f * hum) << "the click is louder than the hum";
    // 600 ms, while the click lasts 100 ms, so it is over and the idle sound can start again
    // before the next measurement.
    frames(6);
    EXPECT_NEAR(frames(4), hum, 0.2f * hum) << "the hum again";
}

// Pausing every sound holds the room's echo of the sounds before it as well: a click's reverb
// does not ring on into the pause, and the sounds resume at the end of it.
TEST_F(SoundAssociationTest, PausingSilencesTheEchoOfTheSoundsBeforeIt)
{
    if (!manager->device()->hasReverb())
        GTEST_SKIP() << "no reverb on this device";
    world.listener = Vector3(100, 0, 0);
    ASSERT_EQ(manager->addItemAssociation(items[0], true), SoundManager::Done);
    frames(1);
    ASSERT_EQ(manager->playItemTemplateSound(items[0], 8, 2, false), SoundManager::Done);
    // The click has to be heard first, or there would be no echo for the pause to silence.
    ASSERT_GT(frames(1), 0.0f);
    manager->setPaused(true);
    frames(1);  // the mixer ramps a change of gain over a short while
    // Exact zero over a whole second: a reverb tail that was still running would show up as small
    // values.
    EXPECT_EQ(frames(10), 0.0f) << "the echo rings on in the pause";
    manager->setPaused(false);
    frames(2);
    EXPECT_GT(frames(2), 0.0f) << "the hum again";
}

// The dump names each association's template and category.
TEST_F(SoundAssociationTest, SoundDumpNamesTheTemplateAndCategory)
{
    ASSERT_EQ(manager->addItemAssociation(items[0], true), SoundManager::Done);
    // One update, so that the association has been worked on before the dump.
    frames(1);
    manager->dumpSounds(dir.file("barf.log").c_str());
    std::ifstream log(dir.file("barf.log"));
    std::stringstream text;
    text << log.rdbuf();
    // Hum is the name of template 7 and Idle that of its first category. The whole dump is printed
    // if they aren't found.
    EXPECT_NE(text.str().find("Template: Hum, Category: Idle, Specifier: "), std::string::npos) << text.str();
}

} // namespace soundassociationtest
