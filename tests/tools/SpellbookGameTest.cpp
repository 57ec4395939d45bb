// The spellbook in the running game: with the first circle open and Light learnt, the spellbook
// key and the first circle's key show Light as the one known spell of the first circle's spread.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

TEST(SpellbookGame, TheFirstCircleSpreadShowsLightKnown)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    std::string log;
    // The spellbook (type 945) given first: its key opens the book only once it is had. Light
    // (spell 7) is learnt by the cast test word.
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 give 945\n"
                                       "0 flag 2 1\n"
                                       "0 cast 7 0\n"
                                       "0 WM_KEYDOWN 0x42 0x00300001\n"
                                       "0 WM_KEYUP 0x42 0xC0300001\n"
                                       "0 wait book: open 1 mode 0\n" +
                                           testsupport::ctrlKeyPress(0x31, 0x02) +
                                           "0 wait spellbook: spread 1 known\n"
                                           "0 WM_KEYDOWN 0x1B 0x00010001\n"
                                           "0 WM_KEYUP 0x1B 0xC0010001\n"
                                           "0 wait book: closed\n"
                                           "0 quit\n",
                                       log),
              0)
        << log;
    const std::size_t spread = log.find("spellbook: spread 1 known ");
    ASSERT_NE(spread, std::string::npos) << log;
    const std::string line = log.substr(spread, log.find('\n', spread) - spread);
    EXPECT_EQ(line, "spellbook: spread 1 known 7") << log;
}

// East of the start: the urn breaks and the crystal ball plays its vision when used, and the Light
// scroll beside them readies Light as read from a scroll (flags 1). Used right after the ball, whose
// use animation still plays, the scroll's use waits for it instead of being dropped by the game.
TEST(SpellbookGame, TheLightScrollByTheCrystalBallReadiesLight)
{
    const char* const usesBefore[] = {"0 use 858\n0 use 1408\n0 screenshot\n0 wait Screenshot\n", "0 use 1408\n"};
    for (const char* before : usesBefore) {
        SCOPED_TRACE(before);
        testsupport::TempDir game;
        std::string error;
        ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
        std::string log;
        ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                           std::string("0 view 8500 11200 0 -30\n") + before +
                                               "0 use 5342\n"
                                               "0 wait avatar: spell 7 readied, flags 1\n"
                                               "0 quit\n",
                                           log),
                  0)
            << log;
    }
}
