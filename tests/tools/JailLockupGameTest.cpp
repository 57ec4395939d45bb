// Tyson's lock-up played from the jail's character file: the barred door of the jail cell answers
// nobody who was never locked up; handling the cells' bars three times brings his two warnings and
// then puts the player character inside the cell, whose walls and door hold it whichever way it
// runs; the door then brings Tyson's release speech and puts it outside.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TalkGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace jaillockupgametest {

using Spot = testsupport::WherePoint;

// The cell's floor: 240 x 240 round (14400, 9600), its barred door in the north wall at y 9740.
bool insideTheCell(const Spot& s)
{
    return s.x > 14280 && s.x < 14520 && s.y > 9480 && s.y < 9720;
}

// Script lines that hold the key (virtual-key code, scan code) from the script time `from` for two
// seconds, then log where the player character stands.
std::string runFor2s(int key, int scanCode, int from)
{
    char lines[160];
    std::snprintf(lines, sizeof lines, "%d WM_KEYDOWN 0x%02X 0x%08X\n%d WM_KEYUP 0x%02X 0x%08X\n%d where\n", from, key,
                  unsigned(scanCode) << 16 | 1u, from + 2000, key, 0xC0000000u | unsigned(scanCode) << 16 | 1u,
                  from + 2000);
    return lines;
}

TEST(JailLockupGame, ThreeHandlingsOfTheBarsLockThePlayerInTheCellUntilItsDoorLetsHimOut)
{
    using testsupport::skipLine;
    using testsupport::skipSeenLine;
    // After a talk the scripted camera gives the view back before the keys move the player again.
    const std::string handBack = "0 wait camera: saved view released\n0 where\n";
    const std::string script =
        "0 use 6668\n0 use 6660\n0 wait talk: TysonConversationProcess state 100\n" +
        skipSeenLine("I told you not to do that") + "0 wait talk: TysonConversationProcess ended\n0 use 6660\n" +
        "0 wait talk: TysonConversationProcess state 101\n" + skipSeenLine("Are you deaf or just slow?") +
        skipLine("And you should be out there") + "0 wait talk: TysonConversationProcess ended\n0 use 6660\n" +
        "0 wait talk: TysonConversationProcess state 102\n" + skipSeenLine("That's three warnings.") + handBack +
        // Tab: run. Then a, d, w, s: west, east, south, north, whichever way the player faces.
        "0 WM_KEYDOWN 0x09 0x000F0001\n0 WM_KEYUP 0x09 0xC00F0001\n" + runFor2s(0x41, 0x1E, 0) +
        runFor2s(0x44, 0x20, 2000) + runFor2s(0x57, 0x11, 4000) + runFor2s(0x53, 0x1F, 6000) +
        "8000 use 6668\n8000 wait talk: TysonConversationProcess state 103\n" +
        "8000 seen speech: Maybe that taught you to listen.\n8000 WM_KEYDOWN 0x0D 0x001C0001\n"
        "8000 WM_KEYUP 0x0D 0xC01C0001\n8000 wait camera: saved view released\n8000 where\n8000 quit\n";
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(game, script, log, "sample-jail.ini"));
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"talk: TysonConversationProcess state 100", "talk: TysonConversationProcess state 101",
              "talk: TysonConversationProcess state 102", "flag: 251 0 -> 1",
              "speech: That's three warnings. Maybe a while behind bars will teach you.",
              "talk: TysonConversationProcess state 103", "speech: Maybe that taught you to listen."}));
    EXPECT_EQ(testsupport::occurrences(log, "talk: TysonConversationProcess state 103"), 1)
        << "the door answers only the locked-up player\n" << log;

    const std::vector<Spot> spots = testsupport::wherePoints(log, 14);
    ASSERT_EQ(spots.size(), 6u) << log;
    bool moved = false;
    for (std::size_t n = 0; n < 5; ++n) {
        EXPECT_TRUE(insideTheCell(spots[n])) << "where " << n << ": " << spots[n].x << " " << spots[n].y << "\n" << log;
        moved = moved || spots[n].x != spots[0].x || spots[n].y != spots[0].y;
    }
    EXPECT_TRUE(moved) << "the player never ran inside the cell\n" << log;
    EXPECT_FALSE(insideTheCell(spots[5])) << spots[5].x << " " << spots[5].y;
    EXPECT_GT(spots[5].y, 9760) << "let out north of the door, into the jail";
}

} // namespace jaillockupgametest
