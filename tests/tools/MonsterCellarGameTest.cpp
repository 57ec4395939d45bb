// The monsters' cellar on the stone ridge (map 2) in the running game: a game saved on the marker
// that faces the daemon's post and the magic dart starts there; the dart notices the player and
// circles, and the daemon leaves its unseen watch at its post and shows itself to fight; south of the
// cellar a creeper's gob raises a young creeper that grows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleWorld.h"

namespace {

constexpr int Cellar = 2;
constexpr int FacingMarker = 2007;
// Between the mimic's chest and the gazer, within the gazer's sight.
constexpr int GazerMarker = 2043;
// In the hollow west of the creeper's patch: the creeper's gobs fly over the player and land on the
// growing ground of the meadow rise beyond, west of the marker.
constexpr int CreeperMarker = 2044;
constexpr int CreeperMarkerX = 3430;

// Pixels of the daemon's dark red body: red well above green and blue.
int daemonPixels(const Picture& p)
{
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto c = p.at(x, y);
            if (c[0] > 60 && c[0] > 3 * c[1] && c[0] > 3 * c[2])
                ++count;
        }
    return count;
}

// Every monster of the cellar has its record, with the creature and movement types of its class.
TEST(MonsterCellarGame, TheCellarHoldsEachMonsterWithItsCreatureAndMovementType)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    struct Monster {
        int creatureType;
        int movementType;
    };
    const Monster monsters[] = {{5, 31}, {12, 30}, {11, 22}, {10, 29}, {19, 28},
                                {4, 25}, {17, 33}, {13, 8},  {55, 34}, {54, 8}};
    for (const Monster& m : monsters) {
        const auto found = std::find_if(world.npcs.begin(), world.npcs.end(), [&](const SampleNpcs::Npc& npc) {
            return npc.map == Cellar && npc.creatureType == m.creatureType && npc.movementType == m.movementType;
        });
        EXPECT_NE(found, world.npcs.end()) << "creature type " << m.creatureType;
    }
}

// Runs the staged game at midday (so that the cellar is lit), started on the cellar's marker of the
// tag, with the script; the log in log.
void playFromMarker(testsupport::TempDir& game, int marker, const char* script, std::string& log)
{
    testsupport::TempDir lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    const char* options = "[Game]\r\nGame Rasterizer=2\r\n";
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlotAt(game, 1200, 5, Cellar, marker, output, options), 0) << output;
    ASSERT_EQ(testsupport::runStagedQ7(game, options, script, log), 0) << log;
}

// The dart and the daemon notice the player; the daemon shows itself in a screenshot of the fight.
void dartCirclesAndDaemonAppears()
{
    testsupport::TempDir game;
    std::string log;
    // The dart and the daemon notice the player in one frame: one wait serves both. The dart's
    // record leaves its state out, so it notices anew after every load; the daemon keeps its fight
    // in its record, and one the start slot saved fighting logs no change of state.
    playFromMarker(game, FacingMarker,
                   "0 wait creature: CreatureCombatant55 NPC 214 state 0 -> 1\n"
                   "0 screenshot\n"
                   "5000 screenshot\n"
                   "10000 screenshot\n"
                   "10000 quit\n",
                   log);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_NE(log.find("creature: CreatureCombatant55 NPC 214 state 0 -> 1\n"), std::string::npos) << log;
    int shown = 0;
    for (const char* shot : {"q7-0.tga", "q7-1.tga", "q7-2.tga"}) {
        Picture picture;
        ASSERT_TRUE(picture.read(game.file(shot))) << shot << "\n" << log;
        shown = std::max(shown, daemonPixels(picture));
    }
    EXPECT_GT(shown, 20) << "the daemon never showed in a screenshot\n" << log;
}

TEST(MonsterCellarGame, TheDartCirclesAndTheDaemonAppearsToFightThePlayer)
{
    dartCirclesAndDaemonAppears();
}

// The same with a save and load every 700 ms: the loaded daemon goes on with its fight (its tactic,
// its waits, its servants) instead of starting it again, trying a raising at every load and never
// closing in.
TEST(MonsterCellarGame, TheDaemonFightsOnAcrossSavesAndLoads)
{
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "700");
    dartCirclesAndDaemonAppears();
}

// The gazer fires only once its stalk clip's marker has readied the chosen eye, and a fire always
// gives way to gazing: the log line of that change is the fire's proof.
// The slot's making plays in real time: on a busy machine the gazer may take up its fight while the
// player character settles, and one that backs away past its sight gives the fight up and idles
// there (a change to state 0), out of reach of a player character that stands still. So the slot is
// made anew, with its log, until a run shows the fire: a making that saw it is the proof itself; a
// making or run in which the gazer gave up without it is played again from a new slot.
TEST(MonsterCellarGame, TheGazerFiresFromAnEyeItsStalkClipReadied)
{
    const std::string gazer = "creature: GazerCombatant NPC 198 state ";
    const std::string fired = gazer + "6 -> 1\n";
    std::string gaveUp;
    for (const char* from : {"1", "2", "3", "4", "5", "6"})
        gaveUp += (gaveUp.empty() ? "" : " | ") + gazer + from + " -> 0";
    const auto givesUpLast = [&](const std::string& text) {
        const std::size_t last = text.rfind(gazer);
        const std::size_t end = last == std::string::npos ? last : text.find('\n', last);
        return end != std::string::npos && text.compare(end - 5, 5, " -> 0") == 0;
    };
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    const char* options = "[Game]\r\nGame Rasterizer=2\r\n";
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output, log;
    for (int attempt = 0; attempt < 4; ++attempt) {
        {
            const testsupport::ScopedEnvironment logged("Q7_LOG", "1");
            testsupport::writeWholeFile(game.file("options.ini"),
                                        options + testsupport::newGamePlaceAt(game, 1200));
            ASSERT_EQ(testsupport::makeStartSlot(game.path(), 5, Cellar, GazerMarker, output, false), 0) << output;
            testsupport::writeWholeFile(game.file("options.ini"), options);
        }
        if (output.find(fired) != std::string::npos)
            return;
        if (givesUpLast(output))
            continue;
        const std::string script = "0 seen " + gazer + "6 -> 1 | " + gaveUp + "\n0 quit\n";
        ASSERT_EQ(testsupport::runStagedQ7(game, options, script, log), 0) << log;
        if (log.find(fired) != std::string::npos)
            return;
    }
    ADD_FAILURE() << "the gazer gave up its fight without firing from every slot\n" << output << log;
}

// A gob that flies over the player lands on the growing ground beyond and raises a young creeper
// there, which grows to full size.
TEST(MonsterCellarGame, TheCreepersGobRaisesAYoungCreeperThatGrows)
{
    testsupport::TempDir game;
    std::string log;
    // On a busy machine the start slot's own run may already hold a gob's young creeper, which grows
    // without a planting in this run: the wait is for a planting first, then (counted from the
    // picture taken after it) for a creeper grown.
    playFromMarker(game, CreeperMarker,
                   "0 wait creature: CreeperGrowProcess planted NPC\n"
                   "0 screenshot\n"
                   "0 wait creature: CreeperGrowProcess grown NPC\n"
                   "0 quit\n",
                   log);
    ASSERT_FALSE(HasFatalFailure());
    int plant = 0, x = 0, y = 0, grown = 0;
    const std::size_t planted = log.find("creature: CreeperGrowProcess planted NPC ");
    ASSERT_NE(planted, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + planted, "creature: CreeperGrowProcess planted NPC %d at %d %d", &plant, &x, &y),
              3)
        << log;
    EXPECT_LT(x, CreeperMarkerX) << "the young creeper grows beyond the player";
    const std::size_t full = log.find("creature: CreeperGrowProcess grown NPC ", planted);
    ASSERT_NE(full, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + full, "creature: CreeperGrowProcess grown NPC %d", &grown), 1);
    EXPECT_EQ(grown, plant);
    EXPECT_NE(log.find("scale 0.25 -> 0.75", full), std::string::npos) << log;
}

} // namespace
