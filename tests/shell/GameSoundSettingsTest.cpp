// The volumes of section Sound through the hooks the game installs: the sound manager's stored
// volumes reach options.ini and the game's settings, and its readers see what the file holds.
#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/archives/SoundDatabase.h"
#include "platform/win/Profile.h"
#include "shell/GameSettings.h"
#include "shell/GameSoundWorld.h"
#include "tests/support/SoundFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class GameSoundSettingsTest : public ::testing::Test {
protected:
    // The settings are saved before anything is changed, and the ini path is pointed into the
    // temporary folder so that stored volumes land there. The hooks go in last, once a manager
    // stands.
    void SetUp() override
    {
        saved = gameSettings;
        soundSettings = SoundSettings{};
        soundSettings.loopbackRate = 22050;
        std::strcpy(gameSettings.iniPath, ini().c_str());
        ASSERT_TRUE(testsupport::openSoundFolder(
            dir, {"sfx.flx", "music.flx", "speech.flx", "sfxcat.flx", "sfxtmpl.flx", "sfxassoc.flx", "sfxenv.flx"}));
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        ASSERT_TRUE(manager->init(nullptr));
        installGameSoundWorld();
    }

    void TearDown() override
    {
        // Undoes SetUp backwards: hooks, manager, sound database, and then the global settings.
        uninstallGameSoundWorld();
        manager.reset();
        closeSoundDatabase();
        soundSettings = SoundSettings{};
        gameSettings = saved;
    }

    std::string ini() const { return dir.file("options.ini"); }
    int stored(const char* key) const
    {
        // Reads the file itself, past the manager and its hooks. The default of -1 tells a key
        // that is not there from one stored as 0.
        return static_cast<int>(win::getPrivateProfileInt("Sound", key, -1, ini().c_str()));
    }

    testsupport::TempDir dir;
    GameSettings saved;
    std::unique_ptr<SoundManager> manager;
};

TEST_F(GameSoundSettingsTest, StoredVolumesReachOptionsIniAndTheSettingsAndAreReadBack)
{
    testsupport::writeWholeFile(ini(), "[Sound]\r\nMasterVolume=90\r\nMusicVolume=60\r\nSpeechVolume=80\r\n");
    // Starts at -1, which the file does not contain, so a getter that wrote nothing would be
    // noticed.
    int music = -1, speech = -1, master = -1;
    EXPECT_EQ(manager->getMusicVolumeSetting(&music), SoundManager::Done);
    EXPECT_EQ(manager->getSpeechVolumeSetting(&speech), SoundManager::Done);
    EXPECT_EQ(music, 60);
    EXPECT_EQ(speech, 80);

    EXPECT_EQ(manager->setMasterVolume(55, true), SoundManager::Done);
    EXPECT_EQ(manager->setMusicVolume(40, true), SoundManager::Done);
    EXPECT_EQ(manager->setSpeechVolumeAll(30, true), SoundManager::Done);
    // A stored volume has to arrive in both places, the file and the game's settings; the getters
    // below then confirm that the manager reads the new values and not those first written.
    EXPECT_EQ(stored("MasterVolume"), 55);
    EXPECT_EQ(stored("MusicVolume"), 40);
    EXPECT_EQ(stored("SpeechVolume"), 30);
    EXPECT_EQ(gameSettings.masterVolume.value, 55);
    EXPECT_EQ(gameSettings.musicVolume.value, 40);
    EXPECT_EQ(gameSettings.speechVolume.value, 30);
    manager->getMasterVolume(&master);
    manager->getMusicVolumeSetting(&music);
    manager->getSpeechVolumeSetting(&speech);
    EXPECT_EQ(master, 55);
    EXPECT_EQ(music, 40);
    EXPECT_EQ(speech, 30);

    // Without the store flag the volume is heard but the file keeps its value.
    EXPECT_EQ(manager->setMusicVolume(20, false), SoundManager::Done);
    EXPECT_EQ(stored("MusicVolume"), 40);
    EXPECT_EQ(gameSettings.musicVolume.value, 40);
}

TEST_F(GameSoundSettingsTest, AMissingKeyReadsZeroAndUninstallingStopsTheWrites)
{
    testsupport::writeWholeFile(ini(), "[Game]\r\nStart=0\r\n");
    int music = -1;
    manager->getMusicVolumeSetting(&music);
    // The manager turns a missing key into 0, while the helper above would answer -1 for the same
    // file.
    EXPECT_EQ(music, 0);

    uninstallGameSoundWorld();
    EXPECT_EQ(soundSettings.storeSetting, nullptr);
    EXPECT_EQ(soundSettings.readStoredSetting, nullptr);
    // The store flag is set, but with the hooks gone there is nothing to carry the value to the
    // file, so the key stays absent.
    manager->setMusicVolume(35, true);
    EXPECT_EQ(stored("MusicVolume"), -1);
}

} // namespace
