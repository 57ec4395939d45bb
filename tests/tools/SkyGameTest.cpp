// The sky in q7 on the sample world: at noon on map 14 a view pitched up shows the day dome's
// gradient, the storm key (Ctrl+F9) darkens it and its rain streaks the view; a night on map 1
// shows a moon.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"
#include "tools/SampleTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the staged game into game with the sample key map; false with the reason.
bool stageWithKeys(const testsupport::TempDir& game, std::string& error)
{
    SampleTexts texts;
    if (!testsupport::copyStagedGame(game.path(), error) || !texts.parseFile(SAMPLE_TEXTS_SOURCE, error))
        return false;
    std::filesystem::create_directories(game.file("static"));
    return texts.write(game.path(), error);
}

int brightness(const std::array<int, 3>& c)
{
    return (c[0] + c[1] + c[2]) / 3;
}

// The mean brightness of the upper half of the picture (the sky of a view pitched up).
double upperBrightness(const Picture& p)
{
    double sum = 0.0;
    for (int y = 0; y < p.height / 2; ++y)
        for (int x = 0; x < p.width; ++x)
            sum += brightness(p.at(x, y));
    return sum / (p.width * (p.height / 2));
}

// Whether the pixel at x, y tops a pale vertical streak: brighter than the pixels three to either
// side on three rows running down.
bool streakAt(const Picture& p, int x, int y)
{
    for (int k = 0; k < 3; ++k) {
        const int b = brightness(p.at(x, y + k));
        if (b < std::max(brightness(p.at(x - 3, y + k)), brightness(p.at(x + 3, y + k))) + 10)
            return false;
    }
    return true;
}

// Pixels of pale vertical streaks in p that are none in before, the same view without them: the
// edges of the scenery streak both pictures and do not count.
int newStreakPixels(const Picture& p, const Picture& before)
{
    int count = 0;
    for (int y = 0; y + 2 < p.height; ++y)
        for (int x = 3; x + 3 < p.width; ++x)
            count += streakAt(p, x, y) && !streakAt(before, x, y) ? 1 : 0;
    return count;
}

// The day dome's blue in the upper half of a view pitched up: how many of its pixels there are and
// the mean red of those in the top rows and in the rows just above the middle of the screen. The
// dark undersides of things seen against it are no part of the dome.
struct DaySky {
    int pixels = 0;
    int topCount = 0, middleCount = 0;
    double topRed = 0.0, middleRed = 0.0;

    bool measured() const { return topCount > 0 && middleCount > 0; }
};

// The least rise of the mean red from the top rows to the middle ones of the day dome. The eye of
// the noon view lies under the water's surface, whose sway widens and narrows the field of view: the
// rise moves between about 7.7 and 8.2 with it, where a sky without its gradient has none.
constexpr double SkyGradient = 5.0;

DaySky daySky(const Picture& p)
{
    DaySky sky;
    for (int y = 0; y < p.height / 2; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::array<int, 3> c = p.at(x, y);
            if (c[2] < c[0] + 30 || c[2] < c[1] || c[2] < 100)
                continue;
            ++sky.pixels;
            if (y < 20) {
                sky.topRed += c[0];
                ++sky.topCount;
            } else if (y >= p.height / 2 - 40) {
                sky.middleRed += c[0];
                ++sky.middleCount;
            }
        }
    if (sky.measured()) {
        sky.topRed /= sky.topCount;
        sky.middleRed /= sky.middleCount;
    }
    return sky;
}

// How many storm frames are taken, and the script lines that take them one after another.
constexpr int StormShots = 6;

std::string stormShots()
{
    std::string lines;
    for (int n = 1; n <= StormShots; ++n)
        lines += "0 screenshot\n0 wait Screenshot q7-" + std::to_string(n) + "\n";
    return lines;
}

// The models drawn in the frame of screenshot n, from its log line; -1 when there is none.
int drawnModels(const std::string& log, int n)
{
    const std::size_t at = log.find("Screenshot q7-" + std::to_string(n) + ".tga: ");
    const std::size_t drawn = at == std::string::npos ? at : log.find(" drawn ", at);
    if (drawn == std::string::npos || drawn > log.find('\n', at))
        return -1;
    return std::atoi(log.c_str() + drawn + 7);
}

// The fog zones of each weather line of log from the first that starts with from (the whole log
// when from is empty) up to the first that starts with to (the end when to is empty).
std::vector<int> fogZonesLogged(const std::string& log, const std::string& from, const std::string& to)
{
    std::vector<int> counts;
    bool inside = from.empty();
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (!inside) {
            inside = line.starts_with(from);
            continue;
        }
        if (!to.empty() && line.starts_with(to))
            break;
        const std::size_t at = line.find(" fog zones ");
        if (line.starts_with("weather: state ") && at != std::string::npos)
            counts.push_back(std::atoi(line.c_str() + at + 11));
    }
    return counts;
}

// Runs q7 in game, staged with the sample key map, from a new game at noon: once the weather is
// clear the view turns up to the sky at (6400, 9450) and takes q7-0; then the rest of
// the script runs. The log comes back in log.
void runNoonView(const testsupport::TempDir& game, const std::string& rest, std::string& log)
{
    std::string error;
    ASSERT_TRUE(stageWithKeys(game, error)) << error;
    ASSERT_EQ(testsupport::runStagedQ7(game, ("[Game]\r\nGame Rasterizer=2\r\n" + testsupport::newGamePlaceAt(game, 1200)).c_str(),
                                       "0 wait weather: state Clear\n"
                                       "0 view 6400 9450 0 40\n"
                                       "0 screenshot\n" + rest,
                                       log),
              0)
        << log;
}

TEST(SkyGame, AtNoonTheSkyShowsTheDomesGradientAndTheStormDarkensIt)
{
    testsupport::TempDir game;
    std::string log;
    // Ctrl+F9 is the storm key of the sample key map.
    ASSERT_NO_FATAL_FAILURE(runNoonView(game,
                                        "0 WM_KEYDOWN 0x11 0x001D0001\n"
                                        "0 WM_KEYDOWN 0x78 0x00430001\n"
                                        "0 WM_KEYUP 0x78 0xC0430001\n"
                                        "0 WM_KEYUP 0x11 0xC01D0001\n"
                                        "0 wait weather: state Storming\n"
                                        "0 seen weather: heavy rain reaches the ground\n"
                                        "0 wait weather: state Storming\n" +
                                            stormShots() + "0 quit\n",
                                        log));
    Picture clear, storm;
    ASSERT_TRUE(clear.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(storm.read(game.file("q7-1.tga"))) << log;

    // The day dome's blue fills the sky of a view pitched up, darker overhead and paler towards
    // the horizon: its bands' mean red rises from the top rows to the middle of the screen.
    const DaySky sky = daySky(clear);
    EXPECT_GT(sky.pixels, clear.width * clear.height / 4) << "the upper half is not the day dome's blue\n" << log;
    ASSERT_TRUE(sky.measured()) << log;
    EXPECT_GT(sky.middleRed, sky.topRed + SkyGradient) << "no gradient down the sky\n" << log;

    EXPECT_LT(upperBrightness(storm), upperBrightness(clear) - 5.0) << "the storm does not darken the view";

    // The drops are models of their own: the storm frames draw many more models than the clear view
    // did (whose own count moves by a few from frame to frame), however many drops each one shows.
    const int clearModels = drawnModels(log, 0);
    ASSERT_GT(clearModels, 0) << log;
    int stormModels = 0;
    std::string drawn;
    for (int n = 1; n <= StormShots; ++n) {
        const int models = drawnModels(log, n);
        ASSERT_GT(models, 0) << n << "\n" << log;
        stormModels += models;
        drawn += " " + std::to_string(models);
    }
    EXPECT_GE(stormModels, StormShots * (clearModels + 8))
        << "no rain drops drawn: " << clearModels << " models in the clear view, in the storm's" << drawn << "\n"
        << log;

    // Once the drops fall through the view, pale vertical streaks cross the storm's rows. The drops
    // on screen at any instant come and go, so the best of the storm frames counts.
    int streaks = 0;
    std::string counts;
    for (int n = 1; n <= StormShots; ++n) {
        Picture later;
        ASSERT_TRUE(later.read(game.file("q7-" + std::to_string(n) + ".tga"))) << n;
        const int seen = newStreakPixels(later, clear);
        counts += " " + std::to_string(seen);
        streaks = std::max(streaks, seen);
    }
    EXPECT_GT(streaks, 40) << "no rain streaks on screen; streak pixels per storm frame:" << counts << "\n" << log;
}

// A save and load of the running game brings the sky back as it was: the noon view pitched up,
// taken before the game's own round trip (Q7_SAVE_EVERY) and in the frames right after its load,
// shows the same dome through the same haze. The view's sway moves the bands' means by under a unit.
// The weather holds the same fog zones, those of the fog items around the view, before and after.
TEST(SkyGame, AfterALoadTheSkyLooksAsItDidBefore)
{
    // Long enough for the first picture to come before the round trip, however slow the machine.
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "5000");
    testsupport::TempDir game;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(runNoonView(game,
                                        "0 wait Screenshot q7-0\n"
                                        "0 seen save: round trip 1 at\n"
                                        "0 screenshot\n"
                                        "0 wait Screenshot q7-1\n"
                                        "0 wait weather: state\n"
                                        "0 quit\n",
                                        log));
    ASSERT_TRUE(testsupport::loggedInOrder(log, {"Screenshot q7-0.tga", "save: round trip 1 at", "Screenshot q7-1.tga"})) << log;
    Picture before, after;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(after.read(game.file("q7-1.tga"))) << log;
    const DaySky was = daySky(before), is = daySky(after);
    ASSERT_TRUE(was.measured()) << log;
    ASSERT_TRUE(is.measured()) << log;
    EXPECT_GT(is.middleRed, is.topRed + SkyGradient) << "no gradient down the sky after the load\n" << log;
    EXPECT_NEAR(is.topRed, was.topRed, 2.0) << "the sky overhead changed across the load\n" << log;
    EXPECT_NEAR(is.middleRed, was.middleRed, 2.0) << "the sky towards the horizon changed across the load\n" << log;

    const std::vector<int> zonesBefore = fogZonesLogged(log, "", "save: round trip 1 at");
    const std::vector<int> zonesAfter = fogZonesLogged(log, "save: round trip 1 at", "");
    ASSERT_FALSE(zonesBefore.empty()) << log;
    ASSERT_FALSE(zonesAfter.empty()) << log;
    EXPECT_GT(zonesBefore.back(), 0) << "no fog zone around the noon view\n" << log;
    for (const int zones : zonesAfter)
        EXPECT_EQ(zones, zonesBefore.back()) << "the fog zones changed across the load\n" << log;
}

// A game saved on map 1 at 23:00 (made from a start at that hour) and started again shows a moon in a
// view pitched up towards it.
TEST(SkyGame, AtNightOnTheLakeShoreAMoonShows)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(stageWithKeys(game, error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlotAt(game, 2300, 3, 1, 7001, output), 0) << output;

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 wait weather: state\n"
                                       "0 view 2600 2050 0 30\n"
                                       "0 wait weather: state\n"
                                       "0 screenshot\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    Picture night;
    ASSERT_TRUE(night.read(game.file("q7-0.tga"))) << log;
    // The night dome and the land stay dark; a moon's lit disc is the one pale patch of the sky.
    int pale = 0;
    for (int y = 0; y < night.height / 2; ++y)
        for (int x = 0; x < night.width; ++x)
            pale += brightness(night.at(x, y)) > 110 ? 1 : 0;
    EXPECT_GT(pale, 200) << "no moon in the night sky\n" << log;
}

} // namespace
