// The wolf pack on the lake shore (map 1): a game saved on the marker in the midst of the pack, so
// that the wolves come at the player character from several sides: a wolf that reached it then has
// no packmate at its back, whose touch would refuse every step of its back-off. While the player
// character settles there the wolves rise from rest and notice it; the pack runs at the player
// (before the slot is saved or after it is started) and bites: the bite clip's contact marker strikes
// from the wolf's HEAD and the player character loses hit points.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace {

constexpr int LakeShore = 1;
constexpr int PackMarker = 2008;

TEST(WolfPackGame, ThePackNoticesThePlayerAndComesRunning)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    setenv("Q7_LOG", "1", 1);
    std::string output;
    // Played anew each time: where the pack stands in the slot depends on the frames of its making,
    // and a start that left a wolf just short of the player character must not be replayed.
    const int made = testsupport::makeStartSlot(game.path(), 4, LakeShore, PackMarker, output, false);
    unsetenv("Q7_LOG");
    ASSERT_EQ(made, 0) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex("creature: WolfCombatant NPC (73|8|76|44) state 0 -> 1\n")))
        << output;

    // The pack may notice the player and set off while the slot is made (with long frames it
    // does): the run waits only for a wolf's change of state and its bite, which it must show.
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 screenshot\n"
                                       "0 seen creature: WolfCombatant NPC\n"
                                       "0 screenshot\n"
                                       "0 seen damage: NPC 0 by\n"
                                       "0 screenshot\n"
                                       "5000 screenshot\n"
                                       "10000 screenshot\n"
                                       "10000 quit\n",
                                       log),
              0)
        << log;
    EXPECT_TRUE(std::regex_search(output + log,
                                  std::regex("creature: WolfCombatant NPC (73|8|76|44) state (1|2) -> 3\n")))
        << output << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("damage: NPC 0 by (73|8|76|44) [0-9]+\n"))) << log;
    for (const char* shot : {"q7-0.tga", "q7-1.tga", "q7-2.tga", "q7-3.tga", "q7-4.tga"})
        EXPECT_TRUE(std::filesystem::is_regular_file(game.file(shot))) << shot;
}

} // namespace
