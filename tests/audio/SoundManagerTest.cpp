/*
 * Runs SoundManager against archives written to a temporary folder, a loopback device, a fake
 * world and a clock moved by hand. SetUp() writes the archives, opens the database and only then
 * creates the manager; TearDown() undoes this in reverse. The tests start sounds, call frame() to
 * render, advance the clock and update, and then read back statuses, volumes and handles. The
 * settings, the world pointer and the clock are globals, so they are set afresh for each test.
 */
#include "audio/SoundConversions.h"
#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SoundDatabase.h"
#include "platform/sound/Buffer.h"
#include "platform/sound/PropertySet.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/ListenerReverb.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace sounddata;

// Time moves only when frame() adds to it, so fades and durations come out the same however fast
// the test runs.
std::uint32_t virtualTicks = 1000;
std::uint32_t ticks() { return virtualTicks; }

// Answers the manager's questions from public fields, so a test moves the listener or changes the
// space by assigning to them. The item handle is ignored: any speaker has the same place and type.
class FakeWorld : public NullSoundWorld {
public:
    bool avatarHead(Vector3* p) override { *p = avatar; return true; }
    bool camera(Vector3* p, Vector3* d, Quaternion* q) override
    {
        *p = avatar;
        *d = Vector3(0, 1, 0);
        *q = Quaternion();
        return true;
    }
    bool itemHead(const ItemHandle&, Vector3* p, Vector3* f) override
    {
        *p = speakerAt;
        *f = Vector3(0, -1, 0);
        return true;
    }
    int itemType(const ItemHandle&) override { return type; }
    int listenerSpace(bool) override { return space; }
    // Spaces 1 and 2 share an environment, but only space 1 brings an ambience. Any other space,
    // including the -1 used for outside, gives 0.
    std::uint32_t spaceSoundWord(int s) override { return s == 1 ? 0xC0000A03u : s == 2 ? 0x40000003u : 0; }
    void markItemHasSounds(const ItemHandle&) override { ++marked; }

    Vector3 avatar;
    Vector3 speakerAt;
    int type = 7;
    int marked = 0;
    int space = -1;
};

// Samples of one constant value let a single rendered frame show the current level, whatever the
// playback position.
std::string tone(int frames, std::int16_t value)
{
    const std::string data = pcmBytes(std::vector<std::int16_t>(static_cast<std::size_t>(frames), value));
    return sampleEntry(makeHeader(0, "tone", 22050, 16, 1, SampleHeader::Pcm, static_cast<std::uint32_t>(data.size())), data);
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundSettings = SoundSettings{};
        // The same rate as the samples, so 100 ms of output are 2205 frames of a sound.
        soundSettings.loopbackRate = 22050;
        soundSettings.tickCount = ticks;
        soundWorld = &world;
        virtualTicks = 1000;
        // Entry 2 stays empty here, and so do entries 0 and 1 of the speech archive; the tests use
        // such gaps to make playback fail. The two effects last about 14 and 181 ms, which decides
        // how many frames a test needs to outlast them.
        testsupport::ArchiveWriter sfx(3);
        sfx.entry(0, tone(300, 9000)).entry(1, tone(4000, 9000));
        testsupport::ArchiveWriter music(2);
        music.entry(0, tone(3 * 22050, 16000)).entry(1, tone(3 * 22050, 12000));
        testsupport::ArchiveWriter speech(3);
        speech.entry(2, tone(2000, 5000));
        ASSERT_TRUE(sfx.writeTo(dir.file("sfx.flx")));
        ASSERT_TRUE(music.writeTo(dir.file("music.flx")));
        ASSERT_TRUE(speech.writeTo(dir.file("speech.flx")));
        writeAmbientArchives();
        ASSERT_TRUE(testsupport::ArchiveWriter(1).writeTo(dir.file("sfxassoc.flx")));
        SoundDatabaseConfig config;
        config.soundFolder = dir.path();
        config.speechPath = dir.file("speech.flx");
        config.musicPath = dir.file("music.flx");
        // The archives must be on disk by now, and the manager is created only once the database
        // is open.
        ASSERT_TRUE(openSoundDatabase(config));
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        ASSERT_TRUE(manager->init(nullptr));
    }

    void writeAmbientArchives()
    {
        testsupport::ArchiveWriter categories(5);
        categories.entry(1, categoryBytes(category(1, "Idle")))
            .entry(3, categoryBytes(category(3, "Environmental - Medium")))
            .entry(4, categoryBytes(category(4, "Environmental - Low")));
        ASSERT_TRUE(categories.writeTo(dir.file("sfxcat.flx")));
        // A template's id equals its entry number. Each template has a single variant, so the
        // sample it plays does not depend on a choice: entry 6 uses the 300-frame sample 0, the
        // others sample 1.
        testsupport::ArchiveWriter templates(7);
        templates.entry(0, templateEntry(header(0, "Default"), {{category(1, "Idle"), {variant(1)}}}))
            .entry(2, templateEntry(header(2, "Wind"), {{category(4, "Environmental - Low"), {variant(1)}}}))
            .entry(5, templateEntry(header(5, "Cave drips"), {{category(3, "Environmental - Medium"), {variant(1)}}}))
            .entry(6, templateEntry(header(6, "Silences"), {{category(1, "Idle"), {variant(0)}}}));
        ASSERT_TRUE(templates.writeTo(dir.file("sfxtmpl.flx")));
        // The values 8 and 19 differ so that the reverb test can tell which of the two entries is
        // in force.
        SfxEnvironmentRecord cave;
        cave.environment = 8;
        cave.volume = 0.6f;
        cave.decayTime = 2.9f;
        SfxEnvironmentRecord plain;
        plain.environment = 19;
        plain.volume = 0.2f;
        plain.decayTime = 1.5f;
        testsupport::ArchiveWriter environments(8);
        environments.entry(3, environmentBytes(cave)).entry(7, environmentBytes(plain));
        ASSERT_TRUE(environments.writeTo(dir.file("sfxenv.flx")));
    }

    static SfxCategoryRecord category(int id, const char* name)
    {
        SfxCategoryRecord r;
        r.id = static_cast<std::uint8_t>(id);
        // strncpy fills the rest of the 35 bytes with zeros, so a short name leaves no stray bytes
        // in the record.
        std::strncpy(r.name, name, 35);
        return r;
    }

    static SoundTemplateHeader header(int id, const char* name)
    {
        SoundTemplateHeader h;
        h.id = static_cast<std::uint32_t>(id);
        std::strncpy(h.name, name, 35);
        return h;
    }

    static SoundVariant variant(int sample)
    {
        SoundVariant v;
        v.sampleNumber = static_cast<std::uint32_t>(sample);
        v.volume = 100;
        v.weight = 1;
        return v;
    }

    void TearDown() override
    {
        // The manager goes first, while the database and the world it works with still exist. The
        // world pointer is cleared because the fixture's world is destroyed after this.
        manager.reset();
        closeSoundDatabase();
        soundWorld = nullptr;
        soundSettings = SoundSettings{};
    }

    // Renders one game frame of ms milliseconds, then advances the clock and updates; answers the
    // last left sample of the frame.
    float frame(int ms = 100)
    {
        const int frames = 22050 * ms / 1000;
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        // Rendering comes before the update, so a volume set by this update is first heard in the
        // next frame. The fade test counts on that shift.
        manager->device()->render(out.data(), frames);
        virtualTicks += static_cast<std::uint32_t>(ms);
        manager->update();
        // The output is interleaved stereo, so the last left sample is the second from the end. ms
        // must be at least 1, or there is no sample to return.
        return out[out.size() - 2];
    }

    testsupport::TempDir dir;
    FakeWorld world;
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, SettingsThatWouldBreakAreClamped)
{
    // This manager is never initialised: its settings can be read, but playing and updating answer
    // Off.
    SoundManager other(0, -3, 1, 5, 2000000000, 4, 10);
    int a, na, e3d, falloff, duration;
    other.getConfiguration(&a, &na, &e3d, &falloff, &duration);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(na, 0);
    EXPECT_GT(falloff, 10);
    EXPECT_EQ(duration, 10000);
    // 882000 is the clamped duration of 10000 ms at 88200 bytes a second.
    EXPECT_EQ(other.getStreamBytes(), 882000);
    std::int32_t key = 0;
    EXPECT_EQ(other.playSample(0, false, &key, 100), SoundManager::Off);
    EXPECT_EQ(other.update(), SoundManager::Off);
}

TEST_F(SoundManagerTest, KeyedSoundsEndAndKeepTheirKeys)
{
    // A key of 0 asks for a new one, while a nonzero key is kept for the next sound.
    std::int32_t key = 0;
    ASSERT_EQ(manager->playSample(1, false, &key, 100), SoundManager::Done);
    EXPECT_NE(key, 0);
    EXPECT_EQ(manager->getSampleStatus(key), SoundBuffer::Playing);
    const std::int32_t first = key;
    ASSERT_EQ(manager->playSample(0, false, &key, 100), SoundManager::Done);
    EXPECT_EQ(key, first);
    // Five frames make 500 ms, longer than either sample, so the key no longer finds a sound.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(manager->getSampleStatus(key), SoundManager::Failed);
    std::int32_t missing = 0;
    // The sample is missing, yet the call still hands out a fresh key.
    EXPECT_EQ(manager->playSample(2, false, &missing, 100), SoundManager::Failed);
    EXPECT_GT(missing, first);
}

// A key reused while its sound plays names the new sound at once, before the update drops the old.
TEST_F(SoundManagerTest, AReusedKeyNamesTheNewSoundInTheSameFrame)
{
    std::int32_t key = 0;
    ASSERT_EQ(manager->playSample(1, true, &key, 100), SoundManager::Done);
    frame();
    ASSERT_EQ(manager->playSample(1, true, &key, 40), SoundManager::Done);
    EXPECT_EQ(manager->getSampleStatus(key), SoundBuffer::Playing);
    EXPECT_EQ(manager->setSampleVolume(key, 70), SoundBuffer::Done);
    int volume = 0;
    // The new sound stands at the back of the list, so its volume of 70 shows that the key reached
    // it and not the older one.
    manager->keyedSounds().back()->buffer->getVolume(&volume);
    EXPECT_EQ(volume, 70);
    EXPECT_EQ(manager->stopSample(key), SoundBuffer::Done);
    // No update has run since the stop, so the key still finds its sound and reports Stopped
    // instead of Failed.
    EXPECT_EQ(manager->getSampleStatus(key), SoundBuffer::Stopped);
}

TEST_F(SoundManagerTest, PausingTwiceKeepsTheSoundsPaused)
{
    std::int32_t key = 0;
    manager->playSample(1, true, &key, 100);
    manager->setPaused(true);
    // Pauses are not counted: after two of them a single resume is enough.
    manager->setPaused(true);
    EXPECT_EQ(manager->getSampleStatus(key), SoundBuffer::Paused);
    EXPECT_EQ(manager->update(), SoundManager::Failed);
    manager->setPaused(false);
    EXPECT_EQ(manager->getSampleStatus(key), SoundBuffer::Playing);
}

// Pausing holds the positional sounds and the ambience as well: nothing is heard until resumed.
TEST_F(SoundManagerTest, PausingHoldsPositionalSoundsAndTheAmbience)
{
    std::int32_t near = 0, wind = 0;
    ASSERT_EQ(manager->addPositionalSound(1, Vector3(100, 0, 0), &near, false, 0, 2000, 100), SoundManager::Done);
    ASSERT_EQ(manager->playAmbient(SoundManager::Wind, Vector3(), &wind, false, 0, 2200, 100), SoundManager::Done);
    frame();
    ASSERT_EQ(manager->getPositionalStatus(near), SoundBuffer::Playing);
    ASSERT_EQ(manager->getPositionalStatus(wind), SoundBuffer::Playing);
    manager->setPaused(true);
    EXPECT_EQ(manager->getPositionalStatus(near), SoundBuffer::Paused);
    EXPECT_EQ(manager->getPositionalStatus(wind), SoundBuffer::Paused);
    // The tones are constant and nonzero, so a sound that still played would show up in this one
    // sample.
    EXPECT_EQ(frame(), 0.0f);
    manager->setPaused(false);
    EXPECT_EQ(manager->getPositionalStatus(near), SoundBuffer::Playing);
    EXPECT_EQ(manager->getPositionalStatus(wind), SoundBuffer::Playing);
}

TEST_F(SoundManagerTest, SpeechReplacesTheSpeakersLineAndIgnoresNonCharacters)
{
    ItemHandle speaker;
    ASSERT_EQ(manager->playSpeech(speaker, 2, true, 100), SoundManager::Done);
    EXPECT_EQ(manager->getSpeechStatus(speaker), SoundBuffer::Playing);
    EXPECT_EQ(manager->playSpeech(speaker, 1, true, 100), SoundManager::Failed);
    ASSERT_EQ(manager->playSpeech(speaker, 2, true, 100), SoundManager::Done);
    SoundStats stats;
    manager->getStats(&stats);
    EXPECT_EQ(stats.speechCount, 1);
    EXPECT_EQ(world.marked, 2);
    // For an item of this type the call reports Done but leaves no speech to find.
    world.type = 600;
    EXPECT_EQ(manager->playSpeech(speaker, 2, true, 100), SoundManager::Done);
    EXPECT_EQ(manager->getSpeechStatus(speaker), SoundManager::Failed);
    world.type = 7;
    // 300 ms outlast the line's 2000 frames, which take about 91 ms.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(manager->getSpeechStatus(speaker), SoundManager::Failed);
}

TEST_F(SoundManagerTest, MusicFadesInOverItsTimeAndScaleStopsTheFade)
{
    ASSERT_EQ(manager->pushMusic(1, 5, 0, 1000), SoundManager::Done);
    std::vector<float> levels;
    // The fade takes ten of these frames, so the last level is the resting volume against which
    // the others are measured.
    for (int i = 0; i < 14; ++i)
        levels.push_back(frame());
    // At frame i the update set volume trunc(75 * 100 (i + 1) / 1000); the next frame plays it.
    const float rest = levels.back();
    ASSERT_GT(rest, 0.0f);
    for (int i = 1; i < 10; ++i) {
        // Decibels here are hundredths, hence the division by 2000 for an amplitude ratio. At i =
        // 5 the volume is 37, and the expected level is about 0.49 of the one at 75.
        const int percent = 75 * i / 10;
        const float expected = std::pow(10.0f, (volumeToDecibels(static_cast<std::uint8_t>(percent)) -
                                                volumeToDecibels(75)) / 2000.0f);
        EXPECT_NEAR(levels[static_cast<std::size_t>(i)] / rest, expected, 0.01f) << i;
    }
    // A second music of higher precedence fades the first out while it fades in.
    ASSERT_EQ(manager->pushMusic(2, 0, 1, 1000), SoundManager::Done);
    frame();
    frame();
    // Only 200 of the fade's 1000 ms have passed. The scale ends it at once and sets the volume to
    // 75 * 30 / 100 = 22.5, cut to 22.
    manager->setMusicScale(30);
    int volume = -1;
    manager->musicNodes().front()->buffer->getVolume(&volume);
    EXPECT_EQ(volume, 22);
    EXPECT_TRUE(manager->musicNodes().front()->finished());
}

TEST_F(SoundManagerTest, RepushedMusicCarriesOnAndPopsBackWithoutRestarting)
{
    manager->pushMusic(1, 5, 0, 0);
    frame();
    ASSERT_EQ(manager->pushMusic(2, 3, 0, 500), SoundManager::Done);
    ASSERT_EQ(manager->musicNodes().size(), 2u);
    // The lower priority number goes to the front: 3 stands before 5.
    EXPECT_EQ(manager->musicNodes().front()->id, 2);
    EXPECT_EQ(manager->musicNodes().front()->priority, 3);
    EXPECT_TRUE(manager->musicNodes().front()->buffer);
    ASSERT_EQ(manager->popMusic(2, 500), SoundManager::Done);
    // The popped node leaves the list at once, in spite of its 500 ms fade, and the first music is
    // at the front again with a buffer.
    ASSERT_EQ(manager->musicNodes().size(), 1u);
    EXPECT_EQ(manager->musicNodes().front()->id, 1);
    EXPECT_TRUE(manager->musicNodes().front()->buffer);
    manager->popMusic(1, 200);
    // The last music stays listed while it fades; 400 ms are enough for its 200.
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_TRUE(manager->musicNodes().empty());
}

TEST_F(SoundManagerTest, MusicStackSavesAndLoads)
{
    manager->pushMusic(4, 2, 1, 300);
    for (int i = 0; i < 5; ++i)
        frame();
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(manager->save(file));
    // Emptying the stack first makes sure that what is found after the load came from the file.
    manager->stopSounds(true, false);
    EXPECT_TRUE(manager->musicNodes().empty());
    std::rewind(file);
    ASSERT_EQ(manager->load(file), 1);
    ASSERT_EQ(manager->musicNodes().size(), 1u);
    EXPECT_EQ(manager->musicNodes().front()->id, 4);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(manager->getMusicStatus(), SoundBuffer::Playing);
    int volume = 0;
    manager->musicNodes().front()->buffer->getVolume(&volume);
    EXPECT_EQ(volume, 75);
    std::fclose(file);

    // A later version, a node count beyond reason or a record cut short are refused.
    const std::string records[] = {u32Bytes(3), u32Bytes(2) + u32Bytes(0x40000000), u32Bytes(2) + u32Bytes(1) + "short"};
    for (const std::string& bytes : records) {
        std::FILE* bad = std::tmpfile();
        // The length is passed explicitly because the encoded numbers contain zero bytes, at which
        // a C string would end.
        std::fwrite(bytes.data(), 1, bytes.size(), bad);
        std::rewind(bad);
        EXPECT_EQ(manager->load(bad), 0);
        std::fclose(bad);
    }
}

TEST(DistanceVolumeTest, FallsLinearlyBetweenMinimumAndMaximum)
{
    // Up to the minimum the volume is whole and from the maximum on it is 0. Between them, at 70,
    // it is 80 * (120 - 70) / 100 = 40.
    EXPECT_EQ(distanceVolume(10.0f, 20, 120, 80), 80);
    EXPECT_EQ(distanceVolume(120.0f, 20, 120, 80), 0);
    EXPECT_EQ(distanceVolume(70.0f, 20, 120, 80), 40);
    // The cap of 100 comes after the scaling: 300 * 50 / 100 = 150 becomes 100, where capping
    // first would give 50.
    EXPECT_EQ(distanceVolume(70.0f, 20, 120, 300), 100);
}

TEST_F(SoundManagerTest, OnlyTheNearestPositionalSoundsHoldBuffersAndHandOverAsTheListenerMoves)
{
    std::vector<std::int32_t> handles(6);
    // Six sounds at distances 100 to 600 compete for the five buffers the manager was given, so
    // the farthest goes without.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(manager->addPositionalSound(1, Vector3(100.0f * (i + 1), 0, 0), &handles[static_cast<std::size_t>(i)],
                                              false, 0, 2000, 100),
                  SoundManager::Done);
    EXPECT_EQ(manager->removePositionalSound(12345), SoundManager::Done);
    frame();
    const auto sounding = [&] {
        std::vector<bool> s;
        for (std::int32_t h : handles)
            s.push_back(manager->getPositionalStatus(h) == SoundBuffer::Playing);
        return s;
    };
    EXPECT_EQ(sounding(), (std::vector<bool>{true, true, true, true, true, false}));
    // The distances are now 700 down to 200, so the first sound is the farthest and must give its
    // buffer to the last.
    world.avatar = Vector3(800, 0, 0);
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(sounding(), (std::vector<bool>{false, true, true, true, true, true}));
    int volume = 0;
    manager->positionalSounds().front()->buffer->getVolume(&volume);
    // The list is ordered by distance: its front is the sound 200 away, with a volume of 100 *
    // 1800 / 2000 = 90.
    EXPECT_EQ(volume, distanceVolume(200.0f, 0, 2000, 100));
}

TEST_F(SoundManagerTest, AmbienceFollowsTheSpacesAndTheReverbTheirEnvironments)
{
    soundSettings.enableAcoustics = 1;
    // SetUp() built its manager before acoustics were enabled, so a new one is needed. The
    // assignment destroys the old manager before init() runs on the new one.
    manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
    ASSERT_TRUE(manager->init(nullptr));
    if (!manager->hasAcoustics())
        GTEST_SKIP() << "no reverb on this device";
    manager->setAcousticEnvironment(7);
    std::int32_t wind = 0;
    ASSERT_EQ(manager->playAmbient(SoundManager::Wind, Vector3(), &wind, false, 0, 2200, 100), SoundManager::Done);
    EXPECT_EQ(manager->playAmbient(9, Vector3(), &wind, false, 0, 2200, 100), SoundManager::Failed);
    // The silence's sample has 300 frames of 2 bytes, and 600 / 44 gives 13 ms. Index 1 has no
    // variant and gives 0.
    EXPECT_EQ(manager->getSilenceDuration(0), 600 / 44);
    EXPECT_EQ(manager->getSilenceDuration(1), 0);

    const auto reverb = [&] { return testsupport::listenerReverbEnvironment(manager->device()); };
    frame();  // outside: the map's environment
    EXPECT_EQ(reverb(), 19u);
    world.space = 1;  // a space with the cave ambience and environment 3
    world.avatar = Vector3(1, 0, 0);
    frame();
    EXPECT_EQ(reverb(), 8u);
    const std::int32_t ambience = manager->spaceAmbienceHandle();
    // 9999 is the handle that stands for no space ambience.
    EXPECT_NE(ambience, 9999);
    world.space = 2;  // same environment, no ambience: the ambience carries on
    world.avatar = Vector3(2, 0, 0);
    frame();
    EXPECT_EQ(manager->spaceAmbienceHandle(), ambience);
    world.space = 1;  // the same ambience again is not restarted
    world.avatar = Vector3(3, 0, 0);
    frame();
    EXPECT_EQ(manager->spaceAmbienceHandle(), ambience);
    world.space = -1;
    world.avatar = Vector3(4, 0, 0);
    frame();
    EXPECT_EQ(manager->spaceAmbienceHandle(), 9999);
    EXPECT_EQ(reverb(), 19u);

    // Stopping every sound takes the ambience along; the next entry into its space starts it again.
    world.space = 1;
    world.avatar = Vector3(5, 0, 0);
    frame();
    manager->stopSounds(true, false);
    EXPECT_EQ(manager->spaceAmbienceHandle(), 9999);
    // The listener is still in space 1 after the stop, so it has to leave and enter again before
    // the ambience can restart.
    world.space = 2;
    world.avatar = Vector3(6, 0, 0);
    frame();
    world.space = 1;
    world.avatar = Vector3(7, 0, 0);
    frame();
    const auto& sounds = manager->positionalSounds();
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [&](const auto& s) {
        return s->handle == manager->spaceAmbienceHandle();
    })) << "the cave ambience plays again";
}

} // namespace
