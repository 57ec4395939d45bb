// A save and load of the running game (Q7_SAVE_EVERY) brings back what the game held: each case
// plays the game to a moment through its own start and script, makes one round trip there, and
// the trip's own checks find nothing of the aspect the case is about.
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shell/GameSettings.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/LogLines.h"
#include "tests/tools/SampleGame.h"

namespace roundtripsamegame {

struct SameCase {
    const char* name;
    int time;                          // hhmm the game starts at, where a new game starts
    const char* options;               // more of the start file
    const char* script;                // before the trip; the trip and the quit follow
    std::vector<const char*> aspects;  // the starts of differences that must not be found
    const char* start = nullptr;       // a character file of the game to start from instead
    int x = 0, y = 0, z = 0;           // a place of map 14 to start at instead of the new game's
};

// The player character stands idle: its idle clip moves its bones, and its pose after the load is
// the one saved; the light manager's record is read back whole, the skip of the body lit last too;
// the fast area holds its terrain cells in the order it saved them; the mill's wheel and stone,
// spinning through item movers named for them, come back as the movers they are; the contacts
// physics keeps with items since gone are not saved, as no load could make them again.
// At dawn the player character's record is hostile: the combatants made again at the load keep the
// table's bits.
// Zuriv stands on his ship, a moving support: his controller rides it again after the load.
// In the clearing the people nearby carry equipment shown on their bodies: the load hangs the
// models again and numbers them in its own order, which the records' other bytes do not show.
// A character file's bar: its elements flash as they come, each raised among the game view's
// windows, and the load puts them back in that order, not in the order it builds them.
// The player character walks on while "w" is held: its body is drawn between whole units, and the
// load draws it there again, not at the whole units its item stands on.
const SameCase sameCases[] = {
    {"StandingIdle", 1200, "", "",
     {"avatar: ", "the saves: processes.dat: the light block", "the saves: processes.dat: the fast-area block",
      "processes: ", "the saves: processes.dat: the process WaterWheel", "the saves: processes.dat: the process NewItemMover",
      "the saves: processes.dat: the physics block"}},
    {"NewGameAtDawn", 600, "", "",
     {"the saves: processes.dat: the NPC table", "the saves: processes.dat: the NPC data block"}},
    {"BarOfACharacterFile", 1200,
     "[Interface]\r\nCompass=1\r\nBackpack=1\r\nToolbelt=1\r\nJournal=1\r\nSpellbook=1\r\nHealthBar=1\r\nManaBar=1\r\n",
     "", {"windows: "}},
    {"WalkingOn", 1200, "", "0 WM_KEYDOWN 0x57 0x00110001\n", {"avatar: "}},
    {"ZurivOnHisShip", 0, "", "", {"the saves: processes.dat: the process QOMovementCon(Zuriv)"}, "sample-fight.ini"},
    {"InTheClearing", 1200, "", "",
     {"the saves: processes.dat: the NPC table", "the saves: processes.dat: the NPC data block"}, nullptr, 4450, 13200, 1900},
};

std::string roundTripLinesOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        if (line.starts_with("save: round trip"))
            text += line + "\n";
    return text;
}

void PrintTo(const SameCase& same, std::ostream* out)
{
    *out << same.name;
}

class RoundTripSameGame : public SampleGame, public ::testing::WithParamInterface<SameCase> {};

TEST_P(RoundTripSameGame, OneTripFindsNothingOfTheAspectsAtTheMoment)
{
    const SameCase& same = GetParam();
    // Drawn by the rasterizer whose pictures read back.
    const int rasterizer = std::exchange(gameSettings.gameRasterizer.value, 2);
    if (same.start) {
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", same.start);
    } else if (same.x != 0) {
        testsupport::writeStartHere(game_, 14, same.x, same.y, same.z, same.time, same.options);
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "start-here.ini");
    } else {
        startAtNewGamePlace(same.time, same.options);
    }
    useScript(std::string(same.script) + "0 wait save: round trip 1 at\n0 quit\n");
    const testsupport::ScopedEnvironment every("Q7_SAVE_EVERY", "1500");
    LogLines log;
    testsupport::runGameFrames([](int) { return true; }, 20000, false);
    gameSettings.gameRasterizer.value = rasterizer;
    const std::string trips = roundTripLinesOf(log.stop());
    ASSERT_NE(trips.find("save: round trip 1 at"), std::string::npos) << trips;
    for (const char* aspect : same.aspects)
        EXPECT_EQ(trips.find(std::string("save: round trip 1 differs: ") + aspect), std::string::npos)
            << aspect << "\n" << trips;
}

INSTANTIATE_TEST_SUITE_P(Moments, RoundTripSameGame, ::testing::ValuesIn(sameCases),
                         [](const ::testing::TestParamInfo<SameCase>& info) { return std::string(info.param.name); });

} // namespace roundtripsamegame
