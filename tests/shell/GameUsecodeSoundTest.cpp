/*
 * Runs the script and key commands for sound against a real SoundManager and reads the result back
 * from it. The fixture writes small archives to a temporary folder, opens them as the sound
 * database and starts the manager on the loopback device. Commands then go through
 * GameUsecodeWorld or the key handlers to the global soundManager, which is the fixture's own.
 * Settings, database and manager have to be set up in that order.
 */
#include "audio/SoundBuffer.h"
#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/archives/SoundDatabase.h"
#include "Gumps/GumpEvent.h"
#include "shell/GameUsecodeWorld.h"
#include "shell/KeymapManager.h"
#include "shell/SoundKeyCommands.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/SoundFolder.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

namespace {

using namespace sounddata;

// The clock stands still at 1000, so nothing in these tests depends on how long they take to run.
std::uint32_t ticks()
{
    return 1000;
}

// One archive entry of 16-bit samples that all have the value 8000. At a rate of 22050, 4000
// frames are 8000 bytes and last about 0.18 seconds, and 22050 frames last one second.
std::string tone(int frames)
{
    const std::string data = pcmBytes(std::vector<std::int16_t>(static_cast<std::size_t>(frames), 8000));
    return sampleEntry(makeHeader(0, "tone", 22050, 16, 1, SampleHeader::Pcm, static_cast<std::uint32_t>(data.size())),
                       data);
}

// The trigger scripts' sound commands through the game's usecode world, on a sound manager over
// the loopback device.
class GameUsecodeSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundSettings = SoundSettings{};
        soundSettings.loopbackRate = 22050;
        soundSettings.tickCount = ticks;
        // Of the three slots only 0 and 2 are filled. Slot 1 stays empty for the test that asks
        // for a sample that does not exist.
        testsupport::ArchiveWriter sfx(3);
        sfx.entry(0, tone(4000)).entry(2, tone(4000));
        testsupport::ArchiveWriter music(2);
        music.entry(0, tone(22050)).entry(1, tone(22050));
        ASSERT_TRUE(sfx.writeTo(dir.file("sfx.flx")));
        ASSERT_TRUE(music.writeTo(dir.file("music.flx")));
        ASSERT_TRUE(testsupport::openSoundFolder(dir, {"speech.flx", "sfxcat.flx", "sfxtmpl.flx", "sfxassoc.flx", "sfxenv.flx"}));
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        // The world's commands take no manager, so they work on this one only if its constructor
        // has entered it in the global pointer.
        ASSERT_EQ(soundManager, manager.get());
        ASSERT_TRUE(manager->init(nullptr));
    }
    void TearDown() override
    {
        // The manager goes first, while the database and the settings it was started with still
        // exist.
        manager.reset();
        closeSoundDatabase();
        soundSettings = SoundSettings{};
    }

    testsupport::TempDir dir;
    std::unique_ptr<SoundManager> manager;
    GameUsecodeWorld& world = GameUsecodeWorld::instance();
};

// The key given with playSample, here 3, is what later calls use to find the sound. A stopped
// sample can still be found under its key, while an entry missing from the archive leaves its key
// without one, so the status is Failed.
TEST_F(GameUsecodeSoundTest, KeyedSamplesPlayPauseAndStop)
{
    world.playSample(0, true, 3, 100);
    EXPECT_EQ(manager->getSampleStatus(3), SoundBuffer::Playing);
    world.setSoundPaused(true);
    EXPECT_EQ(manager->getSampleStatus(3), SoundBuffer::Paused);
    world.setSoundPaused(false);
    EXPECT_EQ(manager->getSampleStatus(3), SoundBuffer::Playing);
    world.stopSample(3);
    EXPECT_EQ(manager->getSampleStatus(3), SoundBuffer::Stopped);
    world.playSample(1, false, 5, 100); // no such sample
    EXPECT_EQ(manager->getSampleStatus(5), SoundManager::Failed);
}

TEST_F(GameUsecodeSoundTest, MusicIsPushedAndPoppedByItsNodeId)
{
    world.pushMusic(700, 1, 1, 0);
    ASSERT_EQ(manager->musicNodes().size(), 1u);
    EXPECT_EQ(manager->musicNodes().front()->id, 700);
    EXPECT_EQ(manager->musicNodes().front()->entry, 1);
    EXPECT_EQ(manager->musicNodes().front()->priority, 1);
    // No node has the id 701, so the pop must leave 700 unmarked. Popping 700 does not take the
    // node out at once: it stays in the list, marked to go when it has faded.
    world.popMusic(701, 0);
    EXPECT_FALSE(manager->musicNodes().front()->removeWhenFaded);
    world.popMusic(700, 0);
    ASSERT_EQ(manager->musicNodes().size(), 1u);
    EXPECT_TRUE(manager->musicNodes().front()->removeWhenFaded);
}

} // namespace

namespace {

// The sound's key commands, run as the key map runs them: on a press, not on its repeats.
TEST_F(GameUsecodeSoundTest, SoundKeyCommandsStopMusicAndSoundsSwitchSpeakersAndDump)
{
    GumpEvent press;
    press.type = GumpEvent::Key;
    press.modifiers = GumpEvent::Press;
    GumpEvent repeat = press;
    repeat.modifiers |= GumpEvent::Repeat;

    world.pushMusic(7, 1, 0, 0);
    world.playSample(0, true, 3, 100);
    // A handler answers 0 when it ignores the event and 1 when it has acted. The held key must
    // leave the music in place.
    EXPECT_EQ(flushMusicCommand(&repeat), 0);
    EXPECT_EQ(manager->musicNodes().size(), 1u);
    EXPECT_EQ(flushMusicCommand(&press), 1);
    EXPECT_TRUE(manager->musicNodes().empty());
    EXPECT_EQ(manager->getSampleStatus(3), SoundBuffer::Playing) << "the music alone stops";
    world.pushMusic(7, 1, 0, 0);
    EXPECT_EQ(stopAllSoundsCommand(&press), 1);
    EXPECT_TRUE(manager->musicNodes().empty());
    // Failed and not Stopped: after this command the key no longer finds a sample, unlike after
    // stopSample.
    EXPECT_EQ(manager->getSampleStatus(3), SoundManager::Failed);

    int configuration = 0, geometry = 0;
    // The command switches between two settings, each a configuration with its own geometry. The
    // third press shows that it comes back to the first.
    const std::pair<int, int> expected[] = {{5, 0}, {4, 10}, {5, 0}};
    for (const auto& [wantConfiguration, wantGeometry] : expected) {
        EXPECT_EQ(switchSpeakersCommand(&press), 1);
        manager->getSpeakerConfig(&configuration, &geometry);
        EXPECT_EQ(configuration, wantConfiguration);
        EXPECT_EQ(geometry, wantGeometry);
    }

    const std::filesystem::path before = std::filesystem::current_path();
    // The dump is written to the current directory, so the test moves into its temporary folder.
    // The checks in between do not end the test on failure, so the old directory is always
    // restored before the folder is removed.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(dumpSoundsCommand(&repeat), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("barf.log")));
    EXPECT_EQ(dumpSoundsCommand(&press), 1);
    std::filesystem::current_path(before);
    EXPECT_NE(testsupport::readWholeFile(dir.file("barf.log")).find("=================== Sound Dump ==================="),
              std::string::npos);
}

TEST(SoundKeyCommands, RegisterInTheirCategories)
{
    // registerSoundCommands takes no key map, so keys must exist before the call for the commands
    // to be found in it. No sound manager is needed to register them.
    KeymapManager keys;
    keys.load();
    registerSoundCommands();
    for (const auto& [name, category] : {std::pair<const char*, int>{"flush_music", 4}, {"switch_speakers", 10},
                                         {"stop_all_sounds", 10}, {"dump_sounds", 10}}) {
        const KeyCommand* command = keys.findCommand(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->category, category) << name;
        EXPECT_NE(command->handler, nullptr) << name;
    }
}

} // namespace
