// The walls of Synnovea's rented room hold a walker: the room (type 2100 at (5725, 13900) on map 14)
// has stone walls 16 thick whose centres run along x 5500 and 5950 and y 13750 and 14050, and its
// oak door (type 1096, tag 253) in the north wall between x 5800 and 5900. The player character
// starts facing north (w north, s south, a west, d east; s steps back, slower than the others), runs
// into a wall or the door and is asked where it stands: a push that ends against the wall's face, on
// the side it came from, held.

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TalkGame.h"

namespace innroomwallsgametest {

using RoomSpot = testsupport::WherePoint;

// Between the walls' inner faces.
bool insideTheRoom(const RoomSpot& s)
{
    return s.x > 5508 && s.x < 5942 && s.y > 13758 && s.y < 14042;
}

// Script lines with times of their own: a hold of a movement key ends with a `where`, and the
// actions between holds come at the time the last hold ended.
class InnRoomScript {
public:
    // Holds the key (virtual-key code, scan code) for the milliseconds, then asks where.
    InnRoomScript& hold(int key, int scanCode, int ms = 4000)
    {
        char lines[160];
        std::snprintf(lines, sizeof lines, "%d WM_KEYDOWN 0x%02X 0x%08X\n%d WM_KEYUP 0x%02X 0x%08X\n%d where\n", at_,
                      key, unsigned(scanCode) << 16 | 1u, at_ + ms, key, 0xC0000000u | unsigned(scanCode) << 16 | 1u,
                      at_ + ms);
        text_ += lines;
        at_ += ms;
        return *this;
    }
    InnRoomScript& north(int ms = 4000) { return hold(0x57, 0x11, ms); }
    InnRoomScript& south(int ms = 4000) { return hold(0x53, 0x1F, ms); }
    InnRoomScript& west(int ms = 4000) { return hold(0x41, 0x1E, ms); }
    InnRoomScript& east(int ms = 4000) { return hold(0x44, 0x20, ms); }

    // An action (a `use`, a `wait`) at the time reached.
    InnRoomScript& then(const std::string& action)
    {
        text_ += std::to_string(at_) + " " + action + "\n";
        return *this;
    }

    std::string text() const { return text_ + std::to_string(at_) + " quit\n"; }

private:
    // The first `where` tells the start apart from the pushes; Tab makes the player character run.
    std::string text_ = "0 where\n0 WM_KEYDOWN 0x09 0x000F0001\n0 WM_KEYUP 0x09 0xC00F0001\n";
    int at_ = 0;
};

// Runs the game from (x, y) of map 14 facing north with the script; the `where` points, the start's
// first.
std::vector<RoomSpot> runNearTheRoom(int x, int y, const InnRoomScript& script, std::string& log)
{
    testsupport::TempDir game;
    std::string error;
    EXPECT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, x, y, 1950, 1000);
    EXPECT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions, script.text(), log), 0) << log;
    EXPECT_EQ(log.find("Q7_SCRIPT"), std::string::npos) << log;
    return testsupport::wherePoints(log, 14);
}

// Inside with the door shut, the player character runs into the door, then to the south wall, the
// south-west corner, the north-west corner, and along the north wall past the door to the east wall:
// every push ends against the faces it ran into, inside.
TEST(InnRoomWallsGame, RunningIntoEachWallAndTheShutDoorKeepsThePlayerInside)
{
    std::string log;
    const std::vector<RoomSpot> spots =
        runNearTheRoom(5850, 13950, InnRoomScript().north().south().west().north().east(), log);
    ASSERT_EQ(spots.size(), 6u) << log;
    struct {
        const char* push;
        bool (*against)(const RoomSpot&);
    } pushes[] = {
        {"north into the door", [](const RoomSpot& s) { return s.y > 13990 && s.x > 5800 && s.x < 5900; }},
        {"south to the south wall", [](const RoomSpot& s) { return s.y < 13810; }},
        {"west to the south-west corner", [](const RoomSpot& s) { return s.x < 5560 && s.y < 13810; }},
        {"north to the north-west corner", [](const RoomSpot& s) { return s.x < 5560 && s.y > 13990; }},
        {"east along the north wall to the east wall", [](const RoomSpot& s) { return s.x > 5890 && s.y > 13960; }},
    };
    for (std::size_t n = 0; n < std::size(pushes); ++n) {
        const RoomSpot& s = spots[n + 1];
        EXPECT_TRUE(insideTheRoom(s)) << pushes[n].push << ": " << s.x << " " << s.y << "\n" << log;
        EXPECT_TRUE(pushes[n].against(s)) << pushes[n].push << ": " << s.x << " " << s.y << "\n" << log;
    }
}

// Outside, the locked door stops the player character running south into it; unlocked and open,
// the doorway lets it in to the south wall and out again; shut again, the door stops it once more.
TEST(InnRoomWallsGame, TheDoorHoldsWhileLockedOrShutAndLetsThePlayerThroughOpen)
{
    std::string log;
    const std::vector<RoomSpot> spots = runNearTheRoom(
        5850, 14150,
        InnRoomScript()
            .south()
            .then("give 5598 1 tag 253")
            .then("use 1096")
            .then("wait speech: You unlock the door.")
            .then("use 1096")
            .then("wait door: 1096 opened")
            .south()
            .north(2000)
            .then("use 1096")
            .then("wait door: 1096 closed")
            .south(8000),
        log);
    ASSERT_EQ(spots.size(), 5u) << log;
    const auto atTheDoorOutside = [](const RoomSpot& s) { return s.y > 14058 && s.y < 14110; };
    EXPECT_TRUE(atTheDoorOutside(spots[1])) << "the locked door: " << spots[1].y << "\n" << log;
    EXPECT_TRUE(insideTheRoom(spots[2]) && spots[2].y < 13810) << "in through the open doorway: " << spots[2].x
                                                                << " " << spots[2].y << "\n" << log;
    EXPECT_GT(spots[3].y, 14110) << "out through the open doorway\n" << log;
    EXPECT_TRUE(atTheDoorOutside(spots[4])) << "the shut door: " << spots[4].y << "\n" << log;
    EXPECT_TRUE(testsupport::loggedInOrder(log, {"speech: You unlock the door.", "door: 1096 opened",
                                                 "door: 1096 closed"}));
}

// From outside, a run at each wall ends against its outer face.
TEST(InnRoomWallsGame, RunningIntoEachWallFromOutsideKeepsThePlayerOut)
{
    struct {
        const char* wall;
        int x, y;
        InnRoomScript& (InnRoomScript::*toward)(int);
        bool (*against)(const RoomSpot&);
    } walls[] = {
        {"north, west of the door", 5650, 14150, &InnRoomScript::south,
         [](const RoomSpot& s) { return s.y > 14058 && s.y < 14110; }},
        {"west", 5400, 13900, &InnRoomScript::east, [](const RoomSpot& s) { return s.x < 5492 && s.x > 5440; }},
        {"east", 6050, 13900, &InnRoomScript::west, [](const RoomSpot& s) { return s.x > 5958 && s.x < 6010; }},
        {"south", 5725, 13650, &InnRoomScript::north, [](const RoomSpot& s) { return s.y < 13742 && s.y > 13690; }},
    };
    for (const auto& wall : walls) {
        SCOPED_TRACE(wall.wall);
        InnRoomScript script;
        (script.*wall.toward)(4000);
        std::string log;
        const std::vector<RoomSpot> spots = runNearTheRoom(wall.x, wall.y, script, log);
        ASSERT_EQ(spots.size(), 2u) << log;
        EXPECT_FALSE(insideTheRoom(spots[1])) << spots[1].x << " " << spots[1].y << "\n" << log;
        EXPECT_TRUE(wall.against(spots[1])) << spots[1].x << " " << spots[1].y << "\n" << log;
    }
}

} // namespace innroomwallsgametest
