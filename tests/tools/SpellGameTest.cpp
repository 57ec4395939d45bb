// Casting in q7 on the sample world: the player character casts Stone at a point a few metres
// ahead on map 14. A frame of the cast clip is drawn before its contact throws the stone; the shot
// taken as the stone is thrown shows it beside the character with the flourish's glints at the
// hand; the shots of the next frames show it flying on; the log has the cast and the spell's end.
// Gust cast from the start toward the loose crates behind it blows on the light crate; a fireball
// cast at a point ahead is thrown and ends; a ring of fire cast from the start spreads.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Runs q7 at noon on a copy of the staged game with the sample texts and the script; answers its
// exit code (-1 when the copy could not be made) and the log.
int runNoonGame(const testsupport::TempDir& game, const std::string& script, std::string& log)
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
    return testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\nStartTimeOfDay=1200\r\n", script, log);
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
                          "0 wait spell effect 1 variant 3:\n"
                          "0 screenshot\n"
                          "0 wait Screenshot q7-1\n"
                          "0 screenshot\n"
                          "0 wait Screenshot q7-2\n"
                          "0 screenshot\n"
                          "0 wait Screenshot q7-3\n"
                          "0 screenshot\n"
                          "0 wait Screenshot q7-4\n"
                          "0 screenshot\n"
                          "0 wait Screenshot q7-5\n"
                          "0 screenshot\n"
                          "0 wait spell 1 ended\n"
                          "0 quit\n",
                          log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 1 by 0: started"), std::string::npos) << log;
    EXPECT_NE(log.find("spell 1 ended"), std::string::npos) << log;
    // The cast clip plays: a frame is drawn between the flourish and the contact at the clip's
    // marker, which throws the stone.
    const std::size_t flourish = log.find("spell effect 1 variant 2:");
    const std::size_t raising = log.find("Screenshot q7-0");
    const std::size_t contact = log.find("spell effect 1 variant 3:");
    ASSERT_NE(raising, std::string::npos) << log;
    EXPECT_LT(flourish, raising) << log;
    EXPECT_LT(raising, contact) << "the contact came before a frame of the cast clip was drawn\n" << log;
    // The shots taken from the throw on show the stone beside the character, then moved on once a
    // particle tick has passed. A stone spinning its dark side to the light is not seen in a shot.
    Picture shot;
    Blob first;
    double moved = 0.0;
    for (int n = 1; n <= 6; ++n) {
        ASSERT_TRUE(shot.read(game.file("q7-" + std::to_string(n) + ".tga"))) << log;
        const Blob seen = largestStone(shot);
        if (seen.pixels <= 300)
            continue;
        if (first.pixels == 0)
            first = seen;
        else
            moved = std::max(moved, std::hypot(seen.x - first.x, seen.y - first.y));
    }
    EXPECT_GT(first.pixels, 300) << "no stone beside the character\n" << log;
    EXPECT_GT(moved, 3.0) << "no stone in flight\n" << log;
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

TEST(SpellGame, AFireballCastAtAPointAheadBlastsThere)
{
    testsupport::TempDir game;
    std::string log;
    // Cast instantly: the player character starts with less mana than the spell's 30.
    ASSERT_EQ(runNoonGame(game,
                          "0 cast 15 1 6155 10525\n"
                          "0 wait spell 15 ended\n"
                          "0 quit\n",
                          log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 15 by 0: started"), std::string::npos) << log;
    EXPECT_NE(log.find("spell effect 15 variant 3:"), std::string::npos) << "no fireball thrown\n" << log;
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
