// The world map in the staged game: from a start inside the area map 14's picture covers, with
// story flag 78 set the map key ("m" in the sample key map) shows the full-screen map of map 14
// with the avatar's marker blinking at the avatar's place, and a key closes it again.

#include "platform/win/Profile.h"
#include "tests/tools/SampleGame.h"
#include "ui/WorldMapGump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

TEST(WorldMapGame, TheMapKeyShowsTheBlinkingMarkerAndAKeyClosesTheMap)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-hollow.ini");
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(),
                                       "0 screenshot\n0 wait Screenshot q7-0\n0 flag 78 1\n" + testsupport::keyPress(0x4D, 0x32) +
                                           "0 wait map: marker 535\n" + testsupport::keyPress(0x20, 0x39) +
                                           "0 wait map: closed\n0 quit\n",
                                       log),
              0)
        << log;

    // The start (6100, 9200) lies inside record 9's rectangle of a map 128 tiles high.
    int mx = 0, my = 0;
    ASSERT_TRUE(WorldMapGump::markerPlace(WorldMapGump::records[9], 6100, 9200, 128, 9, mx, my));
    std::smatch lit, blinked;
    const std::size_t opened = log.find("map: open 9\n");
    ASSERT_NE(opened, std::string::npos) << "M did not open map 14's picture\n" << log;
    const std::string after = log.substr(opened);
    ASSERT_TRUE(std::regex_search(after, lit, std::regex("map: marker 536 at (-?\\d+) (-?\\d+)\n"))) << log;
    ASSERT_TRUE(std::regex_search(after, blinked, std::regex("map: marker 535 at (-?\\d+) (-?\\d+)\n"))) << log;
    EXPECT_LT(lit.position(), blinked.position()) << "the marker did not blink";
    // The avatar settles within a few units of the start: within 2 pixels of the map's scale.
    for (const std::smatch* marker : {&lit, &blinked}) {
        EXPECT_LE(std::abs(std::stoi((*marker)[1]) - mx), 2) << marker->str();
        EXPECT_LE(std::abs(std::stoi((*marker)[2]) - my), 2) << marker->str();
    }
    EXPECT_NE(after.find("map: closed\n", blinked.position()), std::string::npos) << "the key did not close the map";
}

} // namespace
