#include "audio/SoundBuffer.h"
#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/archives/SoundDatabase.h"
#include "shell/GameUsecodeWorld.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace sounddata;

std::uint32_t ticks()
{
    return 1000;
}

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
        testsupport::ArchiveWriter sfx(3);
        sfx.entry(0, tone(4000)).entry(2, tone(4000));
        testsupport::ArchiveWriter music(2);
        music.entry(0, tone(22050)).entry(1, tone(22050));
        ASSERT_TRUE(sfx.writeTo(dir.file("sfx.flx")));
        ASSERT_TRUE(music.writeTo(dir.file("music.flx")));
        for (const char* name : {"speech.flx", "sfxcat.flx", "sfxtmpl.flx", "sfxassoc.flx", "sfxenv.flx"})
            ASSERT_TRUE(testsupport::ArchiveWriter(1).writeTo(dir.file(name)));
        SoundDatabaseConfig config;
        config.soundFolder = dir.path();
        config.speechPath = dir.file("speech.flx");
        config.musicPath = dir.file("music.flx");
        ASSERT_TRUE(openSoundDatabase(config));
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        ASSERT_EQ(soundManager, manager.get());
        ASSERT_TRUE(manager->init(nullptr));
    }
    void TearDown() override
    {
        manager.reset();
        closeSoundDatabase();
        soundSettings = SoundSettings{};
    }

    testsupport::TempDir dir;
    std::unique_ptr<SoundManager> manager;
    GameUsecodeWorld& world = GameUsecodeWorld::instance();
};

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
    world.popMusic(701, 0);
    EXPECT_FALSE(manager->musicNodes().front()->removeWhenFaded);
    world.popMusic(700, 0);
    ASSERT_EQ(manager->musicNodes().size(), 1u);
    EXPECT_TRUE(manager->musicNodes().front()->removeWhenFaded);
}

} // namespace
