#include "tools/SampleTexts.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleWorldBuild.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

namespace sampleworldtest {

using namespace std::chrono_literals;

// The game started from a folder the builder made loads the start map with its item store, runs,
// and quits cleanly when asked.
TEST(SampleWorldGame, StartsOnTheBuiltWorldWithTheStartMapsItemStore)
{
    testsupport::TempDir runtime;
    testsupport::TempDir game;
    ASSERT_EQ(runBuilder(quoted(SAMPLE_WORLD_SOURCE) + " " + quoted(game.path())), 0);
    const std::string binary = game.file("q7");
    testsupport::placeProgram(Q7_BINARY, binary);
    setenv("Q7_TEST_INSTANCE_DIR", runtime.path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("Q7_HEADLESS", "1", 1);
    setenv("Q7_LOG", "1", 1);

    testsupport::ChildProcess q7(binary, game.file("stderr.txt"));
    ASSERT_TRUE(q7.started());
    const bool loaded = testsupport::waitForText(game.file("stderr.txt"), "Map 14 loaded with its item store", 600s);
    const bool bound = testsupport::waitForText(game.file("stderr.txt"), "Fast area bound to map 14", 600s);
    const bool held = testsupport::waitForText(game.file("stderr.txt"), "Fast area holds", 600s);
    unsetenv("Q7_LOG");
    const std::string log = testsupport::readWholeFile(game.file("stderr.txt"));
    EXPECT_TRUE(loaded) << log;
    EXPECT_TRUE(bound) << log;
    EXPECT_TRUE(held) << log;
    // The cells around the start are loaded and those in view shown.
    int cells = 0, loadedCells = 0, shownCells = 0;
    const std::size_t at = log.find("Fast area holds");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Fast area holds %d cells around (%*d, %*d): %d loaded, %d shown", &cells,
                          &loadedCells, &shownCells),
              3)
        << log;
    EXPECT_GT(shownCells, 0) << log;
    EXPECT_GE(loadedCells, shownCells) << log;
    q7.terminate();
    EXPECT_EQ(q7.waitForExit(600s), 0) << testsupport::readWholeFile(game.file("stderr.txt"));
}

// A setting of options.ini or a variable of the environment: a name and its value.
using Setting = std::pair<const char*, const char*>;

// Runs q7 on a fresh sample world in game with the script, the settings changed in options.ini
// and the environment given; answers its exit code (-2 when it did not start) and its log in log.
int runScripted(const testsupport::TempDir& game, const std::string& script, std::string& log,
                std::initializer_list<Setting> settings = {}, std::initializer_list<Setting> environment = {})
{
    testsupport::TempDir runtime;
    if (runBuilder(quoted(SAMPLE_WORLD_SOURCE) + " " + quoted(game.path())) != 0)
        return -2;
    const std::string binary = game.file("q7");
    testsupport::placeProgram(Q7_BINARY, binary);
    if (settings.size() != 0) {
        std::string options = std::filesystem::exists(game.file("options.ini"))
                                  ? testsupport::readWholeFile(game.file("options.ini"))
                                  : std::string("[Game]\nGame Rasterizer=3\nPromptForDevice=0\n");
        for (const auto& [key, value] : settings) {
            const std::size_t at = options.find(std::string(key) + "=");
            if (at == std::string::npos)
                return -2;
            options.replace(at, options.find('\n', at) - at, std::string(key) + "=" + value);
        }
        testsupport::writeWholeFile(game.file("options.ini"), options);
    }
    testsupport::writeWholeFile(game.file("script.txt"), script);
    setenv("Q7_TEST_INSTANCE_DIR", runtime.path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("Q7_HEADLESS", "1", 1);
    setenv("Q7_SCRIPT", game.file("script.txt").c_str(), 1);
    for (const auto& [name, value] : environment)
        setenv(name, value, 1);
    testsupport::ChildProcess q7(binary, game.file("stderr.txt"), game.path());
    const int exitCode = q7.started() ? q7.waitForExit(600s) : -2;
    unsetenv("Q7_SCRIPT");
    for (const auto& [name, value] : environment)
        unsetenv(name);
    log = testsupport::readWholeFile(game.file("stderr.txt"));
    return exitCode;
}

// A script drives the game through its own message queue: keys go in, a screenshot is taken in
// the current folder and the game quits by itself.
TEST(SampleWorldGame, AScriptTakesAScreenshotAndQuits)
{
    testsupport::TempDir game;
    std::string log;
    EXPECT_EQ(runScripted(game,
                          "# walk a little, look, leave\n"
                          "300 WM_KEYDOWN 0x57 0x00110001\n"
                          "600 WM_KEYUP 0x57 0xC0110001\n"
                          "1500 screenshot\n"
                          "2500 quit\n",
                          log),
              0)
        << log;
    EXPECT_TRUE(std::filesystem::is_regular_file(game.file("q7-0.tga"))) << log;
}

// With Game Rasterizer 2 on a runtime whose DirectDraw lacks the newer creation function, the
// Direct3D 7 back end reports its failure and the Direct3D 6 back end draws the game.
TEST(SampleWorldGame, WithoutDirect3D7TheDirect3D6BackEndDraws)
{
    testsupport::TempDir game;
    std::string log;
    EXPECT_EQ(runScripted(game, "1500 screenshot\n2500 quit\n", log, {{"Game Rasterizer", "2"}},
                          {{"Q7_GFX_FAIL", "DirectDrawCreateEx"}}),
              0)
        << log;
    EXPECT_NE(log.find("Unable to create DirectDraw7 Object!"), std::string::npos) << log;
    // A DirectX back end's screenshot: written top-down through the image writer (the Glide one is
    // bottom-up, with descriptor 0).
    const std::string shot = testsupport::readWholeFile(game.file("q7-0.tga"));
    ASSERT_GT(shot.size(), 18u) << log;
    EXPECT_EQ(std::uint8_t(shot[17]), 0x20);
}

// With PromptForDevice on, the Direct3D 7 back end shows the device list at start-up; a script
// chooses the entry and presses OK, and the game starts on the chosen device.
TEST(SampleWorldGame, PromptForDeviceShowsTheDeviceListAtStartUp)
{
    testsupport::TempDir game;
    std::string log;
    EXPECT_EQ(runScripted(game,
                          "100 dialog 1025 LB_SETCURSEL 0 0\n"
                          "150 dialog 1025 WM_COMMAND 1 0\n"
                          "200 dialog 1 WM_COMMAND 0 0\n"
                          "1500 quit\n",
                          log, {{"Game Rasterizer", "2"}, {"PromptForDevice", "1"}}, {{"Q7_LOG", "1"}}),
              0)
        << log;
    EXPECT_NE(log.find("Choose the Rendering Device: 0"), std::string::npos) << log;
}

// The player's keys reach the key map through the game view: PrintScrn's release (the key's
// messages as the platform gives them, without the extended bit) writes one screenshot; the mouse
// moves on the way turn the view.
TEST(SampleWorldGame, PrintScrnTakesAScreenshotThroughTheKeyMap)
{
    testsupport::TempDir game;
    std::string log;
    EXPECT_EQ(runScripted(game,
                          "400 WM_MOUSEMOVE 0 0x00F00190\n"
                          "500 WM_MOUSEMOVE 0 0x00F001A0\n"
                          "800 WM_KEYDOWN 0x2C 0x00370001\n"
                          "900 WM_KEYUP 0x2C 0xC0370001\n"
                          "2500 quit\n",
                          log),
              0)
        << log;
    EXPECT_TRUE(std::filesystem::is_regular_file(game.file("q7-0.tga"))) << log;
    EXPECT_FALSE(std::filesystem::exists(game.file("q7-1.tga"))) << log;
}

// The camera keys of the sample key map move the view: "Keypad-" (camera_out) pressed between two
// screenshots moves the eye the game logs with them farther from where it looks.
TEST(SampleWorldGame, TheCameraKeysMoveTheView)
{
    testsupport::TempDir game;
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::filesystem::create_directories(game.file("static"));
    ASSERT_TRUE(texts.write(game.path(), error)) << error;
    std::string log;
    setenv("Q7_LOG", "1", 1);
    const int exitCode = runScripted(game,
                                     "1200 screenshot\n"
                                     "1300 WM_KEYDOWN 0x6D 0x004A0001\n"
                                     "1400 WM_KEYUP 0x6D 0xC04A0001\n"
                                     // The camera follows the avatar and eases out to its new
                                     // distance at 50 units a second.
                                     "3200 screenshot\n"
                                     "3800 quit\n",
                                     log);
    unsetenv("Q7_LOG");
    ASSERT_EQ(exitCode, 0) << log;
    float eye[2][3];
    for (int shot = 0; shot < 2; ++shot) {
        const std::size_t at = log.find("Screenshot q7-" + std::to_string(shot) + ".tga:");
        ASSERT_NE(at, std::string::npos) << log;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "Screenshot q7-%*d.tga: eye %f %f %f", &eye[shot][0], &eye[shot][1],
                              &eye[shot][2]),
                  3)
            << log;
    }
    const float moved = std::hypot(eye[1][0] - eye[0][0], eye[1][1] - eye[0][1], eye[1][2] - eye[0][2]);
    EXPECT_GT(moved, 5.0f) << log;
}

} // namespace sampleworldtest
