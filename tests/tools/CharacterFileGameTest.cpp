// The character file in a running game: started from the sample fight file, the game is written
// back as a file that reads as the one it started from, and a file that cannot be written is
// refused.

#include "core/GameState.h"
#include "shell/CharacterFile.h"
#include "shell/GameSettings.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleWorldGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Starts from the character file of that name in the game folder.
class CharacterFileGameTest : public SampleWorldGame {
protected:
    void startFrom(const char* name) { std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", name); }
    void TearDown() override
    {
        startFrom("0");
        SampleWorldGame::TearDown();
    }
};

CharacterFile readBack(const std::string& path)
{
    CharacterFile file;
    EXPECT_TRUE(parseCharacterFile(testsupport::readWholeFile(path), file)) << path;
    return file;
}

} // namespace

TEST_F(CharacterFileGameTest, TheSavedGameReadsBackAsTheFileItStartedFrom)
{
    const std::filesystem::path source = std::filesystem::path(SAMPLE_WORLD_SOURCE).parent_path() / "sample-fight.ini";
    std::filesystem::copy_file(source, game.file("fight.ini"));
    startFrom("fight.ini");
    bool saved = false, refused = false;
    testsupport::runGameFrames(
        [&](int) {
            saved = saveCharacterFile("saved.ini");
            refused = !saveCharacterFile("missing/saved.ini");
            return false;
        },
        5);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(std::filesystem::exists(game.file("missing")));

    const CharacterFile started = readBack(game.file("fight.ini"));
    const CharacterFile written = readBack(game.file("saved.ini"));
    EXPECT_EQ(written.map, started.map);
    EXPECT_EQ(written.x, started.x);
    EXPECT_EQ(written.y, started.y);
    EXPECT_EQ(written.yaw, started.yaw);
    EXPECT_EQ(written.day, started.day);
    EXPECT_EQ(written.time, started.time);
    EXPECT_EQ(written.strength, started.strength);
    EXPECT_EQ(written.dexterity, started.dexterity);
    EXPECT_EQ(written.intelligence, started.intelligence);
    EXPECT_EQ(written.currentHp, started.currentHp);
    EXPECT_EQ(written.maxHp, started.maxHp);
    EXPECT_EQ(written.weaponLevels, started.weaponLevels);
    EXPECT_EQ(written.gold, started.gold);
    EXPECT_EQ(written.arrows, started.arrows);
    for (int n = 0; n < CharacterFile::BackpackSlots; ++n)
        EXPECT_EQ(written.backpack[n].type, started.backpack[n].type) << "backpack slot " << n;
    EXPECT_EQ(written.armour, started.armour);
    EXPECT_EQ(written.interface, started.interface);
    EXPECT_EQ(written.hudMode, started.hudMode);
    EXPECT_EQ(written.flags[0], 1);
    EXPECT_EQ(written.flags[24], 1);
}
