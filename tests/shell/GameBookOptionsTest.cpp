// The options pages' copy stored by the game: the conversation keys, every key of the chosen
// preset (HiResSky under its stored spelling) written to options.ini, and the light manager's
// values applied from the settings at once.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win/Profile.h"
#include "scene/LightManager.h"
#include "shell/GameBookHost.h"
#include "shell/GameSettings.h"
#include "tests/support/TempDir.h"
#include "ui/BookOptions.h"

extern LightManager* lightManager;

namespace {

struct GameBookOptionsTest : ::testing::Test {
    GameBookOptionsTest()
    {
        std::memcpy(savedPath, gameSettings.iniPath, sizeof savedPath);
        std::snprintf(gameSettings.iniPath, sizeof gameSettings.iniPath, "%s", folder.file("options.ini").c_str());
        readSettings(gameSettings);
        previousLights = lightManager;
        lightManager = &lights;
    }
    ~GameBookOptionsTest() override
    {
        lightManager = previousLights;
        std::memcpy(gameSettings.iniPath, savedPath, sizeof savedPath);
    }
    int read(const char* section, const char* key) const
    {
        return int(win::getPrivateProfileInt(section, key, -99, gameSettings.iniPath));
    }

    testsupport::TempDir folder;
    char savedPath[sizeof gameSettings.iniPath] = {};
    LightManager lights;
    LightManager* previousLights = nullptr;
};

TEST_F(GameBookOptionsTest, ThePresetAndConversationKeysAreWrittenAndTheLightsTakeTheirValues)
{
    BookOptions options;
    options.conversationMode = 1;
    options.avatarVoice = 0;
    options.preset = 4;
    GameBookHost host;
    host.storeOptions(options);
    EXPECT_EQ(read("Conversation", "EnableText"), 1);
    EXPECT_EQ(read("Conversation", "EnableAudio"), 0);
    EXPECT_EQ(read("Conversation", "EnableConvoReplies"), 0);
    EXPECT_EQ(read("Performance", "HiResSky"), 1);
    EXPECT_EQ(read("Lighting", "MoveDelta"), 5);
    EXPECT_EQ(read("Sound", "NASoundCount"), 4);
    EXPECT_EQ(BookOptions::detectPreset(gameSettings.iniPath), 4);
    EXPECT_EQ(lights.skipFrames, 1);
    EXPECT_EQ(lights.avatarSkipFrames, 1);
    EXPECT_EQ(lights.lightQuality, 3);
    EXPECT_EQ(lights.waterShading, 1);
    EXPECT_FLOAT_EQ(lights.moveDelta, 5.0f);

    // Without a preset the lights still take the settings; a skip of -1 counts 1, not 0.
    gameSettings.lightingSkipFrames.value = -1;
    gameSettings.avatarSkipFrames.value = 3;
    options.preset = 0;
    host.storeOptions(options);
    EXPECT_EQ(lights.skipFrames, 1);
    EXPECT_EQ(lights.avatarSkipFrames, 4);
}

} // namespace
