// Casting in q7 on the sample world: the player character casts Stone at a point a few metres
// ahead on map 14. A frame of the cast clip is drawn before its contact throws the stone; the shot
// taken as the stone is thrown shows it beside the character with the flourish's glints at the
// hand; the shots of the next frames show it flying on; the log has the cast and the spell's end.
// Gust cast from the start toward the loose crates behind it blows on the light crate; a fireball
// cast at a point ahead is thrown and its blast is seen; a light cast at night brightens the
// character; a meteorite is refused under the shelter and a light in the pond; a ring of fire cast
// from the start spreads. In the clearing of burnables a ring of fire cast with its cost paid shows
// and sets them alight, a day cast at midnight brightens the character, a flame thrower bursts
// where the player clicks without the camera closing in on the character, and Ethereal Sight
// reveals the hidden gold piles.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The spell stone's pale grey: bright and nearly without colour, unlike the grass, the sky and the
// character.
bool stoneColoured(const std::array<int, 3>& c)
{
    const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
    return low > 150 && high - low < 20;
}

struct Blob {
    int pixels = 0;
    double x = 0.0;
    double y = 0.0;
};

// The largest connected patch of stone-coloured pixels: the stone model, not the small glints.
Blob largestStone(const Picture& p)
{
    std::vector<bool> seen(static_cast<std::size_t>(p.width) * p.height);
    Blob best;
    for (int y0 = 0; y0 < p.height; ++y0)
        for (int x0 = 0; x0 < p.width; ++x0) {
            const std::size_t start = static_cast<std::size_t>(y0) * p.width + x0;
            if (seen[start] || !stoneColoured(p.at(x0, y0)))
                continue;
            Blob blob;
            std::vector<std::pair<int, int>> open{{x0, y0}};
            seen[start] = true;
            while (!open.empty()) {
                const auto [x, y] = open.back();
                open.pop_back();
                ++blob.pixels;
                blob.x += x;
                blob.y += y;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height)
                        continue;
                    const std::size_t i = static_cast<std::size_t>(ny) * p.width + nx;
                    if (!seen[i] && stoneColoured(p.at(nx, ny))) {
                        seen[i] = true;
                        open.emplace_back(nx, ny);
                    }
                }
            }
            if (blob.pixels > best.pixels)
                best = blob;
        }
    if (best.pixels > 0) {
        best.x /= best.pixels;
        best.y /= best.pixels;
    }
    return best;
}

// Runs q7 on a copy of the staged game with the sample texts and the script, starting where a new
// game does at the time of day given (hhmm); answers its exit code (-1 when the copy could not be made) and the log.
int runGameAt(const char* timeOfDay, const testsupport::TempDir& game, const std::string& script, std::string& log)
{
    std::string error;
    SampleTexts texts;
    if (!testsupport::copyStagedGame(game.path(), error) || !texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) {
        log = error;
        return -1;
    }
    std::error_code ignored;
    std::filesystem::create_directories(game.file("static"), ignored);
    if (!texts.write(game.path(), error)) {
        log = error;
        return -1;
    }
    const std::string options = "[Game]\r\nGame Rasterizer=2\r\n" + testsupport::newGamePlaceAt(game, std::stoi(timeOfDay));
    return testsupport::runStagedQ7(game, options.c_str(), script, log);
}

int runNoonGame(const testsupport::TempDir& game, const std::string& script, std::string& log)
{
    return runGameAt("1200", game, script, log);
}

// The mean brightness (0 to 255) of a screen rectangle.
double meanBrightness(const Picture& p, int x0, int y0, int x1, int y1)
{
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::array<int, 3> c = p.at(x, y);
            sum += (c[0] + c[1] + c[2]) / 3.0;
        }
    return sum / ((x1 - x0) * (y1 - y0));
}

TEST(SpellGame, AStoneCastAtAPointAheadIsThrownAndFlies)
{
    testsupport::TempDir game;
    std::string log;
    // The player character starts at (6155, 10125) on map 14 facing +y, the camera behind it.
    ASSERT_EQ(runNoonGame(game,
                          "0 cast 1 0 6155 10525\n"
                          "0 wait spell effect 1 variant 2:\n"
                          "0 screenshot\n"
                          "0 seen spell effect 1 variant 3:\n"
                          "0 screenshot\n"
                          "0 wait Screenshot q7-1\n"
                          "70 screenshot\n"
                          "70 wait Screenshot q7-2\n"
                          "140 screenshot\n"
                          "140 wait Screenshot q7-3\n"
                          "210 screenshot\n"
                          "210 wait Screenshot q7-4\n"
                          "280 screenshot\n"
                          "280 wait Screenshot q7-5\n"
                          "350 screenshot\n"
                          "350 wait Screenshot q7-6\n"
                          "350 quit\n",
                          log),
              0)
        << log;
    // The stone's landing is not waited for: on a loaded machine the script's clock falls behind the
    // game's, and the spell can end before the last shot, where a wait armed after it never sees it.
    EXPECT_NE(log.find("cast spell 1 by 0: started"), std::string::npos) << log;
    // The cast clip plays: a frame is drawn between the flourish and the contact at the clip's
    // marker, which throws the stone.
    const std::size_t flourish = log.find("spell effect 1 variant 2:");
    const std::size_t raising = log.find("Screenshot q7-0");
    const std::size_t contact = log.find("spell effect 1 variant 3:");
    ASSERT_NE(raising, std::string::npos) << log;
    EXPECT_LT(flourish, raising) << log;
    EXPECT_LT(raising, contact) << "the contact came before a frame of the cast clip was drawn\n" << log;
    // The shots taken from the throw on, 70 ms of script time apart so that a particle tick (66 ms)
    // passes between them, show the stone beside the character, then moved on. A stone spinning its
    // dark side to the light is not seen in a shot.
    Picture shot;
    Blob first;
    double moved = 0.0;
    std::string blobs;
    for (int n = 1; n <= 6; ++n) {
        ASSERT_TRUE(shot.read(game.file("q7-" + std::to_string(n) + ".tga"))) << log;
        const Blob seen = largestStone(shot);
        blobs += "shot " + std::to_string(n) + ": " + std::to_string(seen.pixels) + " pixels at " +
                 std::to_string(seen.x) + ", " + std::to_string(seen.y) + "\n";
        if (seen.pixels <= 150)
            continue;
        if (first.pixels == 0)
            first = seen;
        else
            moved = std::max(moved, std::hypot(seen.x - first.x, seen.y - first.y));
    }
    EXPECT_GT(first.pixels, 150) << "no stone beside the character\n" << log;
    EXPECT_GT(moved, 3.0) << "no stone in flight\n" << blobs << log;
}

TEST(SpellGame, AGustCastAtTheCratesBlowsOnTheLightOne)
{
    testsupport::TempDir game;
    std::string log;
    // The gust follows the view: fixed on the slat crate at (6250, 9850), looking from the player
    // character's start at (6155, 10125) past it.
    ASSERT_EQ(runNoonGame(game,
                          "0 view 6250 9850 -161 -25\n"
                          "0 cast 2 0 6250 9850\n"
                          "0 wait spell 2 ended\n"
                          "0 quit\n",
                          log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 2 by 0: started"), std::string::npos) << log;
    EXPECT_NE(log.find("spell effect 2 variant 3:"), std::string::npos) << log;
    EXPECT_NE(log.find("gust: item 6414 pushed from"), std::string::npos) << "the gust missed the slat crate\n" << log;
}

// At midnight the Light cast in the hands (the cast clip's contact releases it) floats above the
// player character, whose model and the crates beside it are lit brighter than before the cast. The
// terrain's cells take no point lights. The view looks at the character's front, which the light
// reaches in every pose: its back, seen by the following camera, takes the light only on the arms the
// cast clip raises, and with long frames the clip has ended by the time the light lasts.
TEST(SpellGame, ALightCastAtNightBrightensTheCharacterAndTheItemsNearIt)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runGameAt("0000", game,
                        "0 view 6155 10125 180 -30\n"
                        "0 screenshot\n"
                        "0 wait Screenshot q7-0\n"
                        "0 cast 7 0\n"
                        "0 wait spell effect 7 variant 4:\n"
                        "0 screenshot\n"
                        "0 wait Screenshot q7-1\n"
                        "0 screenshot\n"
                        "0 wait Screenshot q7-2\n"
                        "0 quit\n",
                        log),
              0)
        << log;
    EXPECT_NE(log.find("spell effect 7 variant 3:"), std::string::npos) << "the light was not released in the hands\n" << log;
    Picture before, after;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(after.read(game.file("q7-2.tga"))) << log;
    // The view from the front: the character stands at the middle of the upper half, the crates beyond
    // it to the upper left.
    const double character[2] = {meanBrightness(before, 290, 80, 350, 240), meanBrightness(after, 290, 80, 350, 240)};
    const double crates[2] = {meanBrightness(before, 50, 45, 260, 110), meanBrightness(after, 50, 45, 260, 110)};
    EXPECT_GT(character[1], character[0] + 4.0) << "the character is no brighter: " << character[0] << " then "
                                                 << character[1];
    EXPECT_GT(crates[1], crates[0] + 10.0) << "the crates are no brighter: " << crates[0] << " then " << crates[1];
}

// Runs q7 at noon from a character file that starts the player character on map 14 at (x, y, z).
int runGameStartingAt(int x, int y, int z, const testsupport::TempDir& game, const std::string& script,
                      std::string& log)
{
    std::string error;
    if (!testsupport::copyStagedGame(game.path(), error)) {
        log = error;
        return -1;
    }
    testsupport::writeStartHere(game, 14, x, y, z, 1200);
    return testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log);
}

// The open shelter east of the cottage keeps the sky from a meteor aimed under its roof; one aimed
// beside it falls.
TEST(SpellGame, AMeteoriteIsRefusedUnderTheShelterAndFallsInTheOpen)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runGameStartingAt(7800, 11450, 2000, game,
                                "0 cast 13 1 7800 11800\n"
                                "0 wait cast spell 13 by 0: refused\n"
                                "0 cast 13 1 7600 11450\n"
                                "0 wait cast spell 13 by 0: started\n"
                                "0 quit\n",
                                log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 13 by 0: refused check"), std::string::npos) << log;
}

// The pond of map 14 (its bottom 350 below the water's surface at 1650): a Light is refused to a
// character in it.
TEST(SpellGame, ALightIsRefusedInThePond)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runGameStartingAt(4608, 11776, 1500, game,
                                "0 cast 7 1\n"
                                "0 wait cast spell 7 by 0:\n"
                                "0 quit\n",
                                log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 7 by 0: refused check"), std::string::npos) << log;
}

// The fireball's blast: its embers and the flare of its light on the crates and the ground items,
// warm orange where nothing was before.
int warmPixels(const Picture& p)
{
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::array<int, 3> c = p.at(x, y);
            if (c[0] > 200 && c[1] > 90 && c[1] < 230 && c[2] < 110 && c[0] - c[2] > 120)
                ++count;
        }
    return count;
}

TEST(SpellGame, AFireballCastAtAPointAheadBlastsThere)
{
    testsupport::TempDir game;
    std::string log;
    // Cast instantly: the player character starts with less mana than the spell's 30. The camera
    // looks at the point itself: from behind the character the point lies past the top of the view.
    ASSERT_EQ(runNoonGame(game,
                          "0 view 6155 10525 0 -20\n"
                          "0 screenshot\n"
                          "0 wait Screenshot q7-0\n"
                          "0 cast 15 1 6155 10525\n"
                          "0 wait spell 15 ended\n"
                          "0 screenshot\n"
                          "0 wait Screenshot q7-1\n"
                          "0 quit\n",
                          log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 15 by 0: started"), std::string::npos) << log;
    EXPECT_NE(log.find("spell effect 15 variant 3:"), std::string::npos) << "no fireball thrown\n" << log;
    Picture before, after;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(after.read(game.file("q7-1.tga"))) << log;
    EXPECT_GT(warmPixels(after), warmPixels(before) + 200) << "no blast in sight";
}

} // namespace

TEST(SpellGame, ARingOfFireCastFromTheStartSpreads)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runNoonGame(game,
                          "0 cast 27 1\n"
                          "0 wait spell 27 ended\n"
                          "0 quit\n",
                          log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 27 by 0: started"), std::string::npos) << log;
    EXPECT_NE(log.find("spell effect 27 variant 3:"), std::string::npos) << "no ring\n" << log;
}

namespace {

// Runs q7 (with the sample texts, whose registry names the bones that spell glows hang on) from a
// character file that starts the player character in the clearing of burnables on map 14 at the
// time of day given (hhmm), with mana enough for the spells' costs.
int runInTheClearing(const char* timeOfDay, const testsupport::TempDir& game, const std::string& script,
                     std::string& log)
{
    std::string error;
    if (!testsupport::copyStagedGameWithTexts(game, error)) {
        log = error;
        return -1;
    }
    testsupport::writeWholeFile(game.file("clearing.ini"),
                                std::string("[Init]\r\nVersion=100\r\nMap=14\r\nX=4450\r\nY=13200\r\nZ=1900\r\nYaw=0\r\n"
                                            "Day=1\r\nTime=") +
                                    timeOfDay + "\r\nCurrentMana=60\r\nMaxMana=60\r\n");
    return testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\nStart=clearing.ini\r\n", script, log);
}

// A flame thrower cast at a point ahead, aimed by a click on the ground ahead; the script goes on at
// the first burst.
constexpr const char* FlameAim = "0 cast 23 0 4450 13500\n"
                                 "0 wait spell effect 23 variant 2:\n"
                                 "100 WM_MOUSEMOVE 0 0x00960140\n"
                                 "200 WM_LBUTTONDOWN 1 0x00960140\n"
                                 "300 WM_LBUTTONUP 0 0x00960140\n"
                                 "300 seen spell effect 23 variant 3:\n";

} // namespace

// Cast with its cost paid, the ring shows in the view and sets the burnables around the caster
// alight.
TEST(SpellGame, ARingOfFireInTheClearingShowsAndBurnsTheBurnables)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runInTheClearing("1200", game,
                               "0 screenshot\n"
                               "0 wait Screenshot q7-0\n"
                               "0 cast 27 0\n"
                               "0 wait spell effect 27 variant 3:\n"
                               "0 seen ring of fire: item 576 burnt\n"
                               "0 screenshot\n"
                               "0 wait Screenshot q7-1\n"
                               "0 quit\n",
                               log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 27 by 0: started"), std::string::npos) << log;
    Picture before, after;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(after.read(game.file("q7-1.tga"))) << log;
    EXPECT_GT(warmPixels(after), warmPixels(before) + 200) << "no ring in sight";
}

// At midnight the conjured sun's arrival brightens the character in the view. The sun comes out of
// the cast's effect at the effect's first tick: the shot is taken a second of game time on, however
// short the frames.
TEST(SpellGame, ADayCastAtNightBrightensTheView)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runInTheClearing("0000", game,
                               "0 screenshot\n"
                               "0 wait Screenshot q7-0\n"
                               "0 cast 19 0\n"
                               "0 wait spell effect 19 variant 3:\n"
                               "1000 screenshot\n"
                               "1000 wait Screenshot q7-1\n"
                               "5000 screenshot\n"
                               "5000 wait Screenshot q7-2\n"
                               "5000 quit\n",
                               log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 19 by 0: started"), std::string::npos) << log;
    Picture before, after, later;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(after.read(game.file("q7-1.tga"))) << log;
    ASSERT_TRUE(later.read(game.file("q7-2.tga"))) << log;
    // The character stands at the middle of the lower half of the start view; the sun stays lit
    // once the character's lighting has settled under it.
    const double dark = meanBrightness(before, 295, 235, 345, 345);
    const double lit = meanBrightness(after, 295, 235, 345, 345);
    const double still = meanBrightness(later, 295, 235, 345, 345);
    EXPECT_GT(lit, dark + 5.0) << "the character is no brighter: " << dark << " then " << lit;
    EXPECT_GT(still, dark + 5.0) << "the character darkens again: " << dark << " then " << still;
}

// A flame thrower waits for the player's pick: a click on the ground ahead aims its bursts there
// until the flame's time is over.
TEST(SpellGame, AFlameThrowerAimsWhereThePlayerClicksAndBurstsUntilItsTimeIsOver)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runInTheClearing("1200", game,
                               std::string(FlameAim) +
                               "300 wait spell 23 ended\n"
                               "300 quit\n",
                               log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 23 by 0: started"), std::string::npos) << log;
    const std::size_t first = log.find("spell effect 23 variant 3:");
    ASSERT_NE(first, std::string::npos) << "no burst\n" << log;
    EXPECT_NE(log.find("spell effect 23 variant 3:", first + 1), std::string::npos) << "one burst only\n" << log;
}

// The flames leave the character's hand, held up between its head and the camera (it faces the
// view at the start), on every frame of the aim: the camera stays where it was instead of
// closing in on the character's head. The picture is taken a burst after the first, a frame or two
// into the aim: a busy machine's long frames could run the flames' three seconds out within the
// script's half second.
TEST(SpellGame, AFlameThrowersBurstsLeaveTheCameraWhereItWas)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runInTheClearing("1200", game,
                               std::string("0 screenshot\n"
                                           "0 wait Screenshot q7-0\n") +
                                   FlameAim +
                               "300 wait spell effect 23 variant 3:\n"
                               "300 screenshot\n"
                               "300 wait Screenshot q7-1\n"
                               "300 quit\n",
                               log),
              0)
        << log;
    std::array<float, 3> before{}, during{};
    ASSERT_TRUE(screenshotEye(log, 0, before)) << log;
    ASSERT_TRUE(screenshotEye(log, 1, during)) << log;
    const std::size_t ended = log.find("spell 23 ended");
    ASSERT_TRUE(ended == std::string::npos || ended > log.find("Screenshot q7-1"))
        << "the flames were over before the screenshot\n" << log;
    const float moved = std::hypot(during[0] - before[0], during[1] - before[1], during[2] - before[2]);
    EXPECT_LT(moved, 100.0f) << "the camera moved " << moved << " units during the bursts\n" << log;
}

// Ethereal Sight cast in the clearing reveals each of the three hidden gold piles around it once.
TEST(SpellGame, EtherealSightRevealsTheHiddenItemsAroundTheClearing)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runInTheClearing("1200", game,
                               "0 cast 18 1\n"
                               "0 wait spell effect 18 variant 5:\n"
                               "1000 quit\n",
                               log),
              0)
        << log;
    std::size_t reveals = 0;
    for (std::size_t at = log.find("spell effect 18 variant 5:"); at != std::string::npos;
         at = log.find("spell effect 18 variant 5:", at + 1))
        ++reveals;
    EXPECT_EQ(reveals, 3u) << log;
}

// Each undead Summon Undead raises in the clearing (its type in the cast flags' high half: the
// skeleton 203, the zombie 206) is charmed to the caster once the summoning is over, and the charm,
// whose glow hangs on its head, holds on while the game runs on.
TEST(SpellGame, ASummonedUndeadIsCharmedToTheCaster)
{
    for (const std::uint32_t creature : {203u, 206u}) {
        SCOPED_TRACE(creature);
        testsupport::TempDir game;
        std::string log;
        ASSERT_EQ(runInTheClearing("1200", game,
                                   "0 cast 21 " + std::to_string(creature << 16) + " 4450 13450\n"
                                   "0 wait spell 21 ended\n"
                                   "0 screenshot\n"
                                   "0 wait Screenshot q7-0\n"
                                   "0 screenshot\n"
                                   "0 wait Screenshot q7-1\n"
                                   "0 quit\n",
                                   log),
                  0)
            << log;
        EXPECT_NE(log.find("cast spell 17 by 0: started"), std::string::npos) << log;
        EXPECT_EQ(log.find("spell 17 ended"), std::string::npos) << "the charm ended at once\n" << log;
    }
}
