// The battle ground on the stone ridge (map 2): a game saved on the marker that faces the buried
// skeleton and the archer starts there; the archer takes up the fight at once, and when the player
// walks on toward it the skeleton climbs out of the ground.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TextedGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int BattleGround = 2;
constexpr int FacingMarker = 2005;

TEST(BattleGroundGame, TheArcherFightsAndTheBuriedSkeletonRisesAsThePlayerComes)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 4, BattleGround, FacingMarker, output), 0) << output;

    // "w" walks on until the skeleton starts to rise.
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 wait creature: ArcherCombatant NPC 297 state\n"
                                       "0 screenshot\n"
                                       "0 WM_KEYDOWN 0x57 0x00110001\n"
                                       "0 wait creature: SkeletonCombatant NPC 296 state 0 -> 11\n"
                                       "0 WM_KEYUP 0x57 0xC0110001\n"
                                       "0 screenshot\n"
                                       "5000 screenshot\n"
                                       "10000 screenshot\n"
                                       "10000 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find("creature: ArcherCombatant NPC 297 state "), std::string::npos) << log;
    EXPECT_NE(log.find("creature: SkeletonCombatant NPC 296 state 0 -> 11\n"), std::string::npos) << log;
    for (const char* shot : {"q7-0.tga", "q7-1.tga", "q7-2.tga", "q7-3.tga"})
        EXPECT_TRUE(std::filesystem::is_regular_file(game.file(shot))) << shot;
}

} // namespace
