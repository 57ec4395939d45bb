// q7 on the sample world with its art, drawing through the Direct3D 7 back end, shows its start
// view: a script takes a screenshot and quits, and the picture is checked against the camera the
// game logged with it. The Glide default draws the same picture.

#include "effects/WeatherSystem.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NullWeatherWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleArt.h"
#include "tools/SampleItemWriter.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"
#include "world/Type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int surveyMastType = 2095;

// What the game logged of screenshot q7-<number>.tga: the camera, placed into view, and the last
// frame's draw counts.
struct Shot {
    int width = 0;
    int height = 0;
    int drawn = 0;
    int enclosedHidden = 0;

    bool read(const std::string& log, int number, WorldView& view)
    {
        const std::string name = "Screenshot q7-" + std::to_string(number) + ".tga:";
        const std::size_t at = log.find(name);
        if (at == std::string::npos)
            return false;
        float eye[3], q[4], fov[2];
        if (std::sscanf(log.c_str() + at + name.size(),
                        " eye %f %f %f orientation %f %f %f %f field of view %f %f screen %d %d drawn %d enclosed "
                        "hidden %d",
                        &eye[0], &eye[1], &eye[2], &q[0], &q[1], &q[2], &q[3], &fov[0], &fov[1], &width, &height,
                        &drawn, &enclosedHidden) != 13)
            return false;
        view.setScreenSize(width, height, 16);
        view.setFieldOfView(fov[0], fov[1]);
        view.setCameraMode(1);
        view.setOrientation(Quaternion(q[0], q[1], q[2], q[3]));
        view.setEyePosition(Vector3(eye[0], eye[1], eye[2]));
        return true;
    }
};

// The colour index (0 red, 1 green, 2 blue) that dominates a colour.
int dominant(const std::array<int, 3>& c)
{
    return static_cast<int>(std::max_element(c.begin(), c.end()) - c.begin());
}

// Copies the staged sample game into game, lets prepare change the copy, starts q7 there with the
// options (none: the defaults) and runs the script (by default a screenshot once the start view is
// drawn, then quit); answers the exit code (-2 when the game could not be copied or prepared or q7
// did not start) and the log.
int runStartView(const testsupport::TempDir& game, const char* options, std::string& log,
                 const std::string& script = "0 screenshot\n0 quit\n",
                 const std::function<bool(std::string&)>& prepare = nullptr)
{
    std::string error;
    if (!testsupport::copyStagedGame(game.path(), error) || (prepare && !prepare(error))) {
        log = error;
        return -2;
    }
    return testsupport::runStagedQ7(game, options, script, log);
}

// Stands the survey mast on the ground of the game's map 14 at (6300, 10240), in the start view;
// the copy's item pools of the map are written anew with the mast among the map's items.
bool standSurveyMast(const testsupport::TempDir& game, SampleWorld world, SampleWorld::PlacedItem& mast,
                     std::string& error)
{
    SampleWorld::Map* start = nullptr;
    for (SampleWorld::Map& map : world.maps)
        if (map.number == 14)
            start = &map;
    if (!start) {
        error = "the sample world has no map 14";
        return false;
    }
    mast.type = surveyMastType;
    mast.x = 6300;
    mast.y = 10240;
    mast.z = start->heightAt(mast.x / 128.0, mast.y / 128.0);
    start->items.push_back(mast);
    if (!Type::init(game.file("static/types.dat"))) {
        error = "the copy's types.dat " + Type::loadError();
        return false;
    }
    std::string failed;
    const bool written = SampleItemWriter::write(world, *start, game.path(), failed);
    Type::shutdown();
    if (!written)
        error = "cannot write " + failed;
    return written;
}

TEST(StartView, TheSampleWorldShowsItsMarkerTerrainAndSky)
{
    SampleWorld world;
    SampleArt art;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;

    // The world a player starts in holds no mast: the test brings its own.
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::PlacedItem& item : map.items)
            EXPECT_NE(item.type, surveyMastType) << "a survey mast stands on map " << map.number;
    testsupport::TempDir game;
    SampleWorld::PlacedItem placed;
    const SampleWorld::PlacedItem* mast = &placed;
    std::string log;
    // The colours are those of the afternoon light.
    const std::string options = "[Game]\r\nGame Rasterizer=2\r\n" + testsupport::newGamePlaceAt(game, 1500);
    ASSERT_EQ(runStartView(game, options.c_str(), log, "0 screenshot\n0 quit\n",
                           [&](std::string& failure) { return standSurveyMast(game, world, placed, failure); }),
              0)
        << log;
    const SampleWorld::Map* start = world.findMap(14);
    ASSERT_NE(start, nullptr);

    // The camera the game drew with.
    WorldView view;
    Shot shot;
    ASSERT_TRUE(shot.read(log, 0, view)) << log;
    const int width = shot.width, height = shot.height;

    Picture picture;
    ASSERT_TRUE(picture.read(game.file("q7-0.tga"))) << log;
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);

    // The survey mast, untextured red, lands where its projection puts it: every point of its axis
    // that the view shows is red. Its lowest metre may hide in grass, its top leave the screen.
    int shown = 0;
    for (int z = 30; z <= 290; z += 10) {
        const Vector3 p = view.projectPoint(Vector3(static_cast<float>(mast->x), static_cast<float>(mast->y),
                                                    static_cast<float>(mast->z + z)));
        const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.z));
        if (p.y <= 0 || x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
            continue;
        ++shown;
        const std::array<int, 3> c = picture.at(x, y);
        EXPECT_TRUE(c[0] > 2 * c[1] && c[0] > 2 * c[2] && c[0] > 60)
            << "mast point at height " << z << " projects to (" << x << ", " << y << "), colour " << c[0] << ","
            << c[1] << "," << c[2];
    }
    EXPECT_GT(shown, 2) << "the survey mast is not in the start view";

    // The terrain near the bottom of the screen has the colour of its tile texture: the band of the
    // ground's height names a bitmap whose colours share one dominant channel with the pixel.
    const Vector3 ground = view.unprojectPoint(width / 2.0f, 1.0f, height - 4.0f) - view.eye();
    ASSERT_LT(ground.z, 0.0f) << "the bottom of the view looks up";
    // March along the ray to the ground.
    Vector3 hit = view.eye();
    const Vector3 step = ground * (1.0f / ground.length());
    for (int i = 0; i < 20000 && hit.z > start->heightAt(hit.x / 128.0, hit.y / 128.0); ++i)
        hit = hit + step;
    const SampleArt::Bitmap* tile = art.findBitmap(start->textureAt(start->heightAt(hit.x / 128.0, hit.y / 128.0)));
    ASSERT_NE(tile, nullptr);
    std::array<int, 3> mean{};
    for (const Rgb& c : tile->texture.colours) {
        mean[0] += c.r;
        mean[1] += c.g;
        mean[2] += c.b;
    }
    const std::array<int, 3> terrain = picture.at(width / 2, height - 4);
    EXPECT_EQ(dominant(terrain), dominant(mean))
        << "terrain pixel " << terrain[0] << "," << terrain[1] << "," << terrain[2] << " for bitmap " << tile->id;

    // Where a row of the view looks above the horizon, the sky is the weather's fog colour at the
    // start time (15:00 by default): the frame is cleared to it.
    LightManager lights;
    NullWeatherWorld noGame;
    WeatherWorld* const previous = WeatherWorld::install(&noGame);
    WeatherSystem weather;
    weather.lastLightingTime = 15 * 3600;
    weather.timeOfDay = 15 * 3600;
    weather.updateLighting();
    WeatherWorld::install(previous);
    const int grey = static_cast<int>(weather.fogBrightness);
    int skyRow = -1;
    for (int row = 2; row < height / 2 && skyRow < 0; row += 2) {
        const Vector3 d = view.unprojectPoint(width / 2.0f, 1.0f, static_cast<float>(row)) - view.eye();
        if (d.z > 0.1f * d.length())
            skyRow = row;
    }
    if (skyRow < 0) {
        std::printf("The start view looks down on the ground: no sky to check.\n");
    } else {
        const std::array<int, 3> sky = picture.at(width / 2, skyRow);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sky[k], grey, 3) << "sky row " << skyRow;
    }
}

// With the default settings the game draws through the Glide back end; its start view matches the
// Direct3D 7 one (Game Rasterizer 2) pixel for pixel within the 5-6-5 screens' tolerance.
TEST(StartView, TheGlideDefaultDrawsTheSameViewAsDirect3D7)
{
    testsupport::TempDir glideGame, directGame;
    std::string glideLog, directLog;
    ASSERT_EQ(runStartView(glideGame, nullptr, glideLog), 0) << glideLog;
    ASSERT_EQ(runStartView(directGame, "[Game]\r\nGame Rasterizer=2\r\n", directLog), 0) << directLog;
    Picture glide, direct;
    ASSERT_TRUE(glide.read(glideGame.file("q7-0.tga"))) << glideLog;
    ASSERT_TRUE(direct.read(directGame.file("q7-0.tga"))) << directLog;
    EXPECT_FALSE(glide.topFirst) << "the Glide screenshot is written bottom-up";
    ASSERT_EQ(glide.width, direct.width);
    ASSERT_EQ(glide.height, direct.height);
    long total = 0;
    int close = 0, worst = 0;
    for (int y = 0; y < glide.height; ++y)
        for (int x = 0; x < glide.width; ++x) {
            const std::array<int, 3> a = glide.at(x, y), b = direct.at(x, y);
            int difference = 0;
            for (int k = 0; k < 3; ++k)
                difference = std::max(difference, std::abs(a[k] - b[k]));
            total += difference;
            close += difference <= 16;
            worst = std::max(worst, difference);
        }
    const int pixels = glide.width * glide.height;
    std::printf("Glide against Direct3D 7: mean difference %.2f, %.2f%% within 16, largest %d\n",
                double(total) / pixels, 100.0 * close / pixels, worst);
    EXPECT_LT(double(total) / pixels, 4.0);
    EXPECT_GT(double(close) / pixels, 0.98);
}


// With the sample key map, Keypad8 (pitch_up, a degree a press) and Keypad- (camera_out, 25 units a
// press) reach the camera controller through the key map and move the drawn view.
TEST(StartView, CameraKeysMoveTheDrawnView)
{
    testsupport::TempDir game;
    SampleTexts texts;
    std::string log;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, log)) << log;
    testsupport::writeWholeFile(game.file("default.kmp"), texts.keymapText());
    std::string script = "0 screenshot\n";
    // Few enough key messages that a slow frame taking them all at once keeps every one.
    for (int i = 0; i < 4; ++i) {
        const int t = 200 + 40 * i;
        script += std::to_string(t) + " WM_KEYDOWN 0x68 0x00480001\n" + std::to_string(t + 20) +
                  " WM_KEYUP 0x68 0xC0480001\n";
    }
    for (int i = 0; i < 2; ++i) {
        const int t = 500 + 40 * i;
        script += std::to_string(t) + " WM_KEYDOWN 0x6D 0x004A0001\n" + std::to_string(t + 20) +
                  " WM_KEYUP 0x6D 0xC04A0001\n";
    }
    // The followed camera eases out to a new distance at 50 units a second: the second picture is
    // taken two seconds on (the script's clock never runs ahead of the game's).
    script += "2500 screenshot\n2500 quit\n";
    ASSERT_EQ(runStartView(game, "[Game]\r\nGame Rasterizer=2\r\n", log, script), 0) << log;

    // The camera follows the avatar: each frame the view takes the camera's own pitch lowered by
    // 4.5 degrees, so the pitch keys' turn of the view does not last, and the orbit stays at 9/10 of
    // the wanted distance. Eye height above the avatar: 0.9 x 400 sin 49.5 before, 0.9 x (400 + 2 x
    // 25) sin 49.5 after.
    float eye[2][3], q[4], fov[2];
    int width = 0, height = 0;
    for (int shot = 0; shot < 2; ++shot) {
        const std::string tag = "Screenshot q7-" + std::to_string(shot) + ".tga:";
        const std::size_t at = log.find(tag);
        ASSERT_NE(at, std::string::npos) << log;
        ASSERT_EQ(std::sscanf(log.c_str() + at + tag.size(),
                              " eye %f %f %f orientation %f %f %f %f field of view %f %f screen %d %d", &eye[shot][0],
                              &eye[shot][1], &eye[shot][2], &q[0], &q[1], &q[2], &q[3], &fov[0], &fov[1], &width,
                              &height),
                  11)
            << log;
    }
    constexpr float degrees = 3.14159265f / 180.0f;
    EXPECT_NEAR(eye[1][2] - eye[0][2], 0.9f * (450.0f - 400.0f) * std::sin(49.5f * degrees),
                2.0f) << log;

    Picture before, after;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(after.read(game.file("q7-1.tga"))) << log;
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    int changed = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            changed += before.at(x, y) != after.at(x, y);
    EXPECT_GT(changed, before.width * before.height / 10);
}

// The sample hall's two rooms are enclosed spaces joined by a doorway; the east room holds two blue
// posts, one in line with both doorways, one behind the walls. A script moves the view outside the
// west doorway, then inside the west room facing the doorway between the rooms, then facing away
// from it, with a screenshot each time.
TEST(StartView, TheHallsEastRoomIsDrawnOnlyThroughItsDoorways)
{
    constexpr int roomPostType = 2097;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    std::vector<const SampleWorld::PlacedItem*> posts;
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::PlacedItem& item : map.items)
            if (item.type == roomPostType)
                posts.push_back(&item);
    ASSERT_EQ(posts.size(), 2u);
    const SampleWorld::PlacedItem& inLine = *posts[0];
    const SampleWorld::PlacedItem& behindWall = *posts[1];

    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runStartView(game, "[Game]\r\nGame Rasterizer=2\r\n", log,
                           // Each screenshot waits for the cells around its view to be loaded.
                           "0 view 5250 9570 -90 -10\n0 screenshot\n"
                           "0 view 5420 9600 -90 -20\n0 screenshot\n"
                           "0 view 5200 9790 0 -20\n0 screenshot\n0 quit\n"),
              0)
        << log;

    auto blue = [](const std::array<int, 3>& c) { return c[2] > 2 * c[0] && c[2] > 2 * c[1] && c[2] > 60; };
    // Points of a post's axis (above its lowest part, which the ground may hide) that the view
    // shows: how many, and how many of them are blue.
    auto postOnScreen = [&](const Picture& picture, WorldView& view, const SampleWorld::PlacedItem& post) {
        std::array<int, 2> result{};
        for (int z = 60; z <= 170; z += 10) {
            const Vector3 p = view.projectPoint(Vector3(static_cast<float>(post.x), static_cast<float>(post.y),
                                                        static_cast<float>(post.z + z)));
            const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.z));
            if (p.y <= 0 || x < 2 || y < 2 || x >= picture.width - 2 || y >= picture.height - 2)
                continue;
            ++result[0];
            result[1] += blue(picture.at(x, y));
        }
        return result;
    };

    Picture pictures[3];
    WorldView views[3];
    Shot shots[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(shots[i].read(log, i, views[i])) << log;
        ASSERT_TRUE(pictures[i].read(game.file("q7-" + std::to_string(i) + ".tga"))) << log;
    }

    // Outside: the post in line shows through both doorways; the one behind the walls is not drawn.
    std::array<int, 2> seen = postOnScreen(pictures[0], views[0], inLine);
    EXPECT_GT(seen[0], 3);
    EXPECT_EQ(seen[1], seen[0]) << "the post in line with the doorways is not drawn through them";
    seen = postOnScreen(pictures[0], views[0], behindWall);
    EXPECT_GT(seen[0], 3) << "the post behind the walls is not within the outside view";
    EXPECT_EQ(seen[1], 0);
    EXPECT_GE(shots[0].enclosedHidden, 1) << "no model of the hall's rooms was left out from outside";

    // Inside, facing the doorway between the rooms: the east room's post shows through it.
    seen = postOnScreen(pictures[1], views[1], inLine);
    EXPECT_GT(seen[0], 3);
    EXPECT_EQ(seen[1], seen[0]) << "the post is not drawn through the doorway between the rooms";
    EXPECT_GE(shots[1].enclosedHidden, 1) << "from inside, nothing outside the room was left out";

    // Inside, facing away: the east room is not drawn, and nothing blue shows.
    int bluePixels = 0;
    for (int y = 0; y < pictures[2].height; ++y)
        for (int x = 0; x < pictures[2].width; ++x)
            bluePixels += blue(pictures[2].at(x, y));
    EXPECT_EQ(bluePixels, 0);
    EXPECT_GE(shots[2].enclosedHidden, 2);
}

// A destination marker on open grass is not drawn: seen from 150 units away, the points where the
// 40-unit grey block of an item without a look would stand show the grass behind them.
TEST(StartView, ADestinationMarkerIsNotDrawn)
{
    constexpr int markerType = 1134, markerTag = 2007;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* map = world.findMap(14);
    ASSERT_NE(map, nullptr);
    const SampleWorld::PlacedItem* marker = nullptr;
    for (const SampleWorld::PlacedItem& item : map->items)
        if (item.type == markerType && item.tag == markerTag)
            marker = &item;
    ASSERT_NE(marker, nullptr);

    char script[120];
    std::snprintf(script, sizeof script, "0 view %d %d 270 -20\n0 screenshot\n0 quit\n", marker->x + 150, marker->y);
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runStartView(game, "[Game]\r\nGame Rasterizer=2\r\n", log, script), 0) << log;
    WorldView view;
    Shot shot;
    Picture picture;
    ASSERT_TRUE(shot.read(log, 0, view)) << log;
    ASSERT_TRUE(picture.read(game.file("q7-0.tga"))) << log;
    int shown = 0, covered = 0;
    for (int dy = -12; dy <= 12; dy += 6)
        for (int dz = 6; dz <= 34; dz += 4) {
            const Vector3 p = view.projectPoint(Vector3(static_cast<float>(marker->x), static_cast<float>(marker->y + dy),
                                                        static_cast<float>(marker->z + dz)));
            const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.z));
            if (p.y <= 0 || x < 0 || y < 0 || x >= picture.width || y >= picture.height)
                continue;
            ++shown;
            const std::array<int, 3> c = picture.at(x, y);
            covered += !(c[1] > c[0] + 25 && c[1] > c[2] + 25);
        }
    ASSERT_GT(shown, 10) << "the marker is not in view";
    EXPECT_EQ(covered, 0) << covered << " of " << shown << " points where the marker stands do not show the grass";
}

// A fern is an upright billboard: its card turns to face the eye. At the start time (15:00) the
// sun stands in the west; seen from the west, with the sun behind the eye, and from the east,
// looking toward the sun, the card is lit alike.
TEST(StartView, ABillboardIsLitAlikeFromEitherSide)
{
    constexpr int fernType = 2092;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::PlacedItem* fern = nullptr;
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::PlacedItem& item : map.items)
            if (map.number == 14 && item.type == fernType && !fern)
                fern = &item;
    ASSERT_NE(fern, nullptr);

    // The camera stands about 375 units behind its target: each view puts the fern 225 ahead.
    char script[200];
    std::snprintf(script, sizeof script,
                  "1000 view %d %d 270 -20\n2500 screenshot\n2600 view %d %d 90 -20\n4000 screenshot\n4500 quit\n",
                  fern->x + 150, fern->y, fern->x - 150, fern->y);
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runStartView(game, "[Game]\r\nGame Rasterizer=2\r\n", log, script), 0) << log;

    // The mean brightness of the card's face (its fronds and, through their holes, the ground).
    double brightness[2] = {};
    for (int i = 0; i < 2; ++i) {
        WorldView view;
        Shot shot;
        Picture picture;
        ASSERT_TRUE(shot.read(log, i, view)) << log;
        ASSERT_TRUE(picture.read(game.file("q7-" + std::to_string(i) + ".tga"))) << log;
        int samples = 0;
        for (int dy = -24; dy <= 24; dy += 4)
            for (int dz = 8; dz <= 44; dz += 4) {
                const Vector3 p = view.projectPoint(Vector3(static_cast<float>(fern->x), static_cast<float>(fern->y + dy),
                                                            static_cast<float>(fern->z + dz)));
                const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.z));
                ASSERT_TRUE(p.y > 0 && x >= 0 && y >= 0 && x < picture.width && y < picture.height)
                    << "the fern is not in view " << i;
                const std::array<int, 3> c = picture.at(x, y);
                brightness[i] += c[0] + c[1] + c[2];
                ++samples;
            }
        brightness[i] /= samples;
    }
    EXPECT_GT(std::min(brightness[0], brightness[1]), 0.75 * std::max(brightness[0], brightness[1]))
        << "the card's mean brightness is " << brightness[0] << " from the west and " << brightness[1]
        << " from the east";
}

} // namespace
