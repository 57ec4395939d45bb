// The fight's character file across saves and loads of the game (Q7_SAVE_EVERY): the target lock
// stays on the prowler with its marker, the next "t" releasing it as before the save, a drawn
// weapon's stance holds, and an invulnerability potion's five seconds run out across the loads.

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace fightsavegame {

constexpr int Prowler = 32;

// The key map's "f" (enter_combat) and "t" (target_lock).
const std::string drawKey = testsupport::keyPress(0x46, 0x21);
const std::string lockKey = testsupport::keyPress(0x54, 0x14);

// Runs q7 from the fight's character file with the script, saving and loading every second.
int runFightGame(const testsupport::TempDir& game, const std::string& script, std::string& log)
{
    std::string error;
    if (!testsupport::copyStagedGame(game.path(), error)) {
        log = error;
        return -1;
    }
    const std::string options = win::setProfileValue("[Game]\r\nGame Rasterizer=2\r\n", "Game", "Start", "sample-fight.ini");
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "1000");
    return testsupport::runStagedQ7(game, options.c_str(), script, log);
}

TEST(FightSaveGame, TheTargetLockAndItsMarkerStayOnTheProwlerAcrossALoadAndTheNextKeyReleasesIt)
{
    testsupport::TempDir game;
    const std::string prowler = std::to_string(Prowler);
    std::string log;
    ASSERT_EQ(runFightGame(game,
                           drawKey + "0 wait combat: avatar weapon drawn\n" + lockKey + "0 wait combat: lock NPC " + prowler +
                               "\n0 wait save: round trip\n" + lockKey +
                               "0 wait combat: lock released | combat: lock NPC\n0 quit\n",
                           log),
              0)
        << log;
    const std::size_t locked = log.find("combat: lock NPC " + prowler + "\n");
    const std::size_t trip = log.find("save: round trip", locked);
    ASSERT_NE(trip, std::string::npos) << log;
    const std::size_t released = log.find("combat: lock released\n", trip);
    ASSERT_NE(released, std::string::npos) << "the next key locked afresh\n" << log;
    // From the lock to its release: the lock and its marker on the prowler alone, the marker
    // shown again over it by the load.
    const std::string held = log.substr(locked, released - locked);
    EXPECT_EQ(testsupport::linesMatching(held, std::regex("combat: (lock|marker over) NPC (?!" + prowler + "\\b)")), "")
        << log;
    const std::size_t reloaded = log.find("Map 14 loaded", locked);
    ASSERT_LT(reloaded, trip) << log;
    EXPECT_LT(log.find("combat: marker over NPC " + prowler + "\n", reloaded), trip) << log;
    EXPECT_EQ(log.find("combat: lock released\n"), released) << "released before the key\n" << log;
}

// "f" draws the bare fists: the player character takes the stance's raised arms. A load keeps the
// stance as it was drawn (the round trip's check of the pose and stance finds nothing changed), and
// the game still counts the weapon drawn: the next "f" puts it away and, once the put-away has played
// (two round trips, a second of play, later), the one after draws it again.
TEST(FightSaveGame, ADrawnWeaponsStanceHoldsAcrossALoadAndTheNextKeysSheatheAndDrawAgain)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runFightGame(game,
                           drawKey + "0 wait combat: avatar weapon drawn\n0 wait save: round trip\n" + drawKey +
                               "0 wait combat: avatar weapon put away\n0 wait save: round trip\n0 wait save: round trip\n" +
                               drawKey + "0 wait combat: avatar weapon drawn\n0 quit\n",
                           log),
              0)
        << log;
    const std::size_t drawn = log.find("combat: avatar weapon drawn\n");
    const std::size_t trip = log.find("save: round trip", drawn);
    const std::size_t away = log.find("combat: avatar weapon put away\n", trip);
    ASSERT_NE(away, std::string::npos) << log;
    EXPECT_NE(log.find("combat: avatar weapon drawn\n", away), std::string::npos) << log;
    EXPECT_EQ(testsupport::linesMatching(log, std::regex(R"(save: round trip \d+ differs: avatar: )")), "") << log;
}

// The potion (type 837) given, dropped beside the player character and drunk: the loads that fall
// within its five seconds of game time leave it running, and it ends.
TEST(FightSaveGame, AnInvulnerabilityPotionsTimeRunsOutAcrossLoads)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runFightGame(game,
                           "0 give 837\n0 drop 837 6360 9715\n0 use 837\n0 wait potion: NPC 0 invulnerable\n"
                           "0 wait save: round trip\n0 wait potion: NPC 0 no longer invulnerable\n0 quit\n",
                           log),
              0)
        << log;
    ASSERT_EQ(log.find("Q7_SCRIPT"), std::string::npos) << log;
    const std::size_t drunk = log.find("potion: NPC 0 invulnerable\n");
    const std::size_t trip = log.find("save: round trip", drunk);
    EXPECT_LT(trip, log.find("potion: NPC 0 no longer invulnerable\n", drunk)) << log;
}

} // namespace fightsavegame
