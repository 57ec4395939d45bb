// A bag's window in the running game: using the bag that lies on the sample map opens its window
// at the bag layout's place; dragged elsewhere by its frame and closed with a right click, it opens
// again where it was left.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

namespace bagwindowgametest {

// Script lines that post a mouse message at the gump point (x, y) with the buttons held.
std::string mouse(const char* message, int buttons, int x, int y)
{
    return "0 " + std::string(message) + " " + std::to_string(buttons) + " " + std::to_string(y << 16 | x) + "\n";
}

TEST(BagWindowGame, ABagsWindowOpensAgainWhereItWasLeft)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // Grabbed 20 pixels inside its top-left corner (the frame, away from the cells) and let go
    // with that corner at (180, 145); the right click lands on the frame at the new place.
    const std::string script = "0 use 2342\n0 wait container: open 2342\n" + mouse("WM_MOUSEMOVE", 0, 320, 25) +
                               mouse("WM_LBUTTONDOWN", 1, 320, 25) + mouse("WM_MOUSEMOVE", 1, 290, 60) +
                               mouse("WM_MOUSEMOVE", 1, 200, 165) + mouse("WM_LBUTTONUP", 0, 200, 165) +
                               mouse("WM_RBUTTONDOWN", 2, 200, 165) + mouse("WM_RBUTTONUP", 0, 200, 165) +
                               "0 wait container: closed 2342\n0 use 2342\n0 wait container: open 2342\n0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script, log), 0) << log;

    std::vector<std::string> places;
    static const std::regex opened(R"(container: open 2342 key 0 at (-?\d+ -?\d+)\n)");
    for (std::sregex_iterator it(log.begin(), log.end(), opened), end; it != end; ++it)
        places.push_back((*it)[1]);
    EXPECT_EQ(places, (std::vector<std::string>{"300 5", "180 145"})) << log;
    EXPECT_NE(log.find("container: closed 2342 key 0 at 180 145\n"), std::string::npos) << log;
}

} // namespace bagwindowgametest
