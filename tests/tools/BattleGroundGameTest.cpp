// The battle ground on the stone ridge (map 2): a game saved on the marker that faces the buried
// skeleton and the archer starts there; the archer takes up the fight at once, and when the player
// walks on toward it the skeleton climbs out of the ground. The shield guard in the row behind,
// struck by the player, raises its guard against the blows and counters when the guard ends.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int BattleGround = 2;
constexpr int FacingMarker = 2005;

// Pixels of the rectangle that are not grass (green clearly above red and blue).
int notGrass(const Picture& picture, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto c = picture.at(x, y);
            n += c[1] > c[0] + 15 && c[1] > c[2] + 15 ? 0 : 1;
        }
    return n;
}

// The staged game with a game saved in the slot on the marker that faces the skeleton and the
// archer; lockFolder holds the game's instance lock.
void stageFacingSlot(const testsupport::TempDir& game, const testsupport::TempDir& lockFolder, int slot)
{
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), slot, BattleGround, FacingMarker, output), 0) << output;
}

void archerFightsAndSkeletonRises(const char* frameMs)
{
    const testsupport::LongFrames frames(frameMs);
    testsupport::TempDir game, lockFolder;
    ASSERT_NO_FATAL_FAILURE(stageFacingSlot(game, lockFolder, 4));

    // "w" walks on until the skeleton starts to rise; the second picture is taken once it has risen
    // (its rise action over), whatever the frame rate.
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 wait creature: ArcherCombatant NPC 297 state\n"
                                       "0 screenshot\n"
                                       "0 WM_KEYDOWN 0x57 0x00110001\n"
                                       "0 wait creature: SkeletonCombatant NPC 296 state 0 -> 11\n"
                                       "0 WM_KEYUP 0x57 0xC0110001\n"
                                       "0 seen creature: SkeletonCombatant NPC 296 state 11 ->\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-1\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find("creature: ArcherCombatant NPC 297 state "), std::string::npos) << log;
    EXPECT_NE(log.find("creature: SkeletonCombatant NPC 296 state 0 -> 11\n"), std::string::npos) << log;
    for (const char* shot : {"q7-0.tga", "q7-1.tga"})
        EXPECT_TRUE(std::filesystem::is_regular_file(game.file(shot))) << shot;
    // Buried, the skeleton lies flat below the middle of the view, with grass above it; risen, it
    // stands there and the grass above is hidden.
    Picture buried, risen;
    ASSERT_TRUE(buried.read(game.file("q7-0.tga")) && risen.read(game.file("q7-1.tga"))) << log;
    ASSERT_EQ(buried.width, 640);
    ASSERT_EQ(buried.height, 480);
    EXPECT_LT(notGrass(buried, 220, 400, 20, 130), 100);
    EXPECT_GT(notGrass(risen, 220, 400, 20, 130), 1000);
}

TEST(BattleGroundGame, TheArcherFightsAndTheBuriedSkeletonRisesAsThePlayerComes)
{
    archerFightsAndSkeletonRises(nullptr);
}

// The same with frames of 400 ms: the rise's clip passes in few frames and still ends risen.
TEST(BattleGroundGame, TheBuriedSkeletonRisesWithLongFrames)
{
    archerFightsAndSkeletonRises("400");
}

// The same with a save and load every 1009 ms of play: one falls while the skeleton rises, and the
// end of the rise after the load is logged as ever.
TEST(BattleGroundGame, TheBuriedSkeletonRisesAcrossSavesAndLoads)
{
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "1009");
    archerFightsAndSkeletonRises("400");
}

// With frames of 400 ms and a save and load at every frame, one falls between the rise's start and
// the first frame of its clip: the loaded skeleton still climbs out to the clip's end.
TEST(BattleGroundGame, TheBuriedSkeletonRisesWithASaveAndLoadEveryFrame)
{
    const testsupport::LongFrames frames("400");
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "1");
    testsupport::TempDir game, lockFolder;
    ASSERT_NO_FATAL_FAILURE(stageFacingSlot(game, lockFolder, 4));
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 WM_KEYDOWN 0x57 0x00110001\n"
                                       "0 wait creature: SkeletonCombatant NPC 296 state 0 -> 11\n"
                                       "0 WM_KEYUP 0x57 0xC0110001\n"
                                       "0 seen creature: SkeletonCombatant NPC 296 state 11 ->\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find("save: round trip"), std::string::npos) << log;
}

// From the marker that faces it, the archer (NPC 297) takes up the fight: it backs away from the
// player character until its walk ends, settles and shoots; its arrow strikes the player character.
// Its walk away may end at its goal or where the ground blocks it: the slot's making plays in real
// time, so where the archer stands when the slot is saved (and where its random retreat then leads)
// depends on the machine's load when the slot was made, and a slot saved while the archer already
// walked away logs no change of state into the walk: its first change is then one out of it (1 ->).
TEST(BattleGroundGame, TheArcherBacksAwayAndShootsThePlayerCharacter)
{
    testsupport::TempDir game, lockFolder;
    ASSERT_NO_FATAL_FAILURE(stageFacingSlot(game, lockFolder, 7));
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 seen path: NPC 297 arrived | path: NPC 297 failed\n"
                                       "0 seen damage: NPC 0 by 297\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    const std::string archer = "creature: ArcherCombatant NPC 297 state ";
    const std::size_t first = log.find(archer);
    ASSERT_NE(first, std::string::npos) << log;
    const bool walkingAtStart = log.compare(first + archer.size(), 5, "1 -> ") == 0;
    const std::size_t backs = walkingAtStart ? 0 : log.find(archer + "0 -> 1\n");
    ASSERT_NE(backs, std::string::npos) << log;
    const std::size_t walkEnds = log.find("path: NPC 297 ", backs);
    ASSERT_NE(walkEnds, std::string::npos) << log;
    EXPECT_NE(log.find("damage: NPC 0 by 297 ", walkEnds), std::string::npos) << log;
    // The arrow leaves from the nock as the bow's pose has it at the release.
    EXPECT_EQ(log.find("getWorldPosition called on invalid ElementInstance!"), std::string::npos) << log;
}

// The player character starts before the shield guard (NPC 35) with its weapon drawn and strikes
// until the guard has engaged and blocked a blow, then waits for the guard's counter-attack. A
// foe's attack is blocked on a roll, so the script strikes on, one attack after another, a blow
// only once the one before it began. saveEvery: the save-and-load seam's interval (null: none).
void shieldGuardBlocksAndCounters(const char* saveEvery)
{
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", saveEvery);
    constexpr int ShieldGuard = 35, x = 1200, y = 3635;
    const std::string guard = std::to_string(ShieldGuard);
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    SampleWorld world;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* map = world.findMap(BattleGround);
    ASSERT_NE(map, nullptr);
    // Yaw 0 faces the guard, further south at y 3700. The guard's blows deal up to 60 points: the
    // player character gets enough hit points to outlast every blow of the run.
    testsupport::writeStartHere(game, BattleGround, x, y, map->heightAt(x / 128.0, y / 128.0) + 2, 1200,
                                "CurrentHP=30000\r\nMaxHP=30000\r\n");
    std::string script = testsupport::keyPress(0x46, 0x21) +
                         "0 wait combat: avatar weapon drawn\n";
    // A click that lands in a hit reaction (the counter stuns for 3 s) is refused: the wait takes
    // the refusal as well as the attack, and the next click tries again.
    for (int blow = 0; blow < 24; ++blow)
        script += "0 WM_LBUTTONDOWN 1 0x00F00140\n"
                  "0 wait avatar: attack\n"
                  "0 WM_LBUTTONUP 0 0x00F00140\n";
    script += "0 seen combat: NPC " + guard + " blocks NPC 0\n"
              "0 seen combat: NPC " + guard + " counters NPC 0\n"
              "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log), 0) << log;
    const std::size_t blocked = log.find("combat: NPC " + guard + " blocks NPC 0\n");
    ASSERT_NE(blocked, std::string::npos) << log;
    EXPECT_NE(log.find("combat: NPC " + guard + " counters NPC 0\n", blocked), std::string::npos) << log;
    EXPECT_EQ(log.find("avatar: died"), std::string::npos) << log;
    // A load brings back no blood spray or stuck arrow of the saved bodies' models.
    EXPECT_EQ(log.find("timed attachment"), std::string::npos) << log;
}

TEST(BattleGroundGame, TheShieldGuardBlocksTheAvatarsBlowAndCounters)
{
    shieldGuardBlocksAndCounters(nullptr);
}

// The same with a save and load every 700 ms and every 1009 ms of play. A loaded guard had forgotten
// that the player character struck it and stood down, idle in whatever it was doing; and the blood
// sprays hung on the bodies kept their numbers in the rebuilt models, so that a later one was named
// twice and dropped at the next load.
TEST(BattleGroundGame, TheShieldGuardBlocksAndCountersAcrossSavesAndLoadsEvery700Ms)
{
    shieldGuardBlocksAndCounters("700");
}

TEST(BattleGroundGame, TheShieldGuardBlocksAndCountersAcrossSavesAndLoadsEvery1009Ms)
{
    shieldGuardBlocksAndCounters("1009");
}

} // namespace
