/*
 * Writes short clips with writeMovie and plays them back through MovieGraph, so the writer and the
 * player are checked against each other. A test renders a file, may place the picture, runs the
 * graph and then polls for the completion event. The last picture, the sound path and the error
 * codes for unusable files are checked this way. Each test keeps its files in a temporary
 * directory of its own.
 */
#include "platform/movie/MovieGraph.h"
#include "platform/movie/MovieWriter.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace movie;

// Frames of one flat colour each: red, then green, then blue.
MovieSpec clip(int frames, bool withSound)
{
    MovieSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.framesPerSecond = 25;
    spec.frameCount = frames;
    // The pixels arrive already sized and are filled from end to end. The count is captured by
    // value because the function outlives this call. With 9 frames, 0 to 2 are red, 3 to 5 green
    // and 6 to 8 blue.
    spec.frame = [frames](int n, std::vector<std::uint32_t>& pixels) {
        const std::uint32_t colour = n < frames / 3 ? 0xC00000u : n < 2 * frames / 3 ? 0x00C000u : 0x0000C0u;
        std::fill(pixels.begin(), pixels.end(), colour);
    };
    if (withSound)
        spec.sound.assign(22050 / 5, 3000);
    return spec;
}

// Polls every 5 ms until the graph hands over an event and returns its code. After 30 seconds it
// gives up with -1, so a stalled movie fails the test instead of hanging it.
long waitForEvent(MovieGraph& graph)
{
    long code = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (graph.getEvent(&code, nullptr, nullptr) != S_OK) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return code;
}

TEST(MovieGraphTest, PlaysAWrittenClipToItsEndInItsBand)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(writeMovie(dir.file("clip.dat"), clip(9, false), &error)) << error;
    MovieGraph graph(nullptr);
    ASSERT_EQ(graph.renderFile(dir.file("clip.dat")), S_OK);
    ASSERT_EQ(graph.setWindowPosition(0, 80, 640, 320), S_OK);
    ASSERT_EQ(graph.run(), S_OK);
    EXPECT_EQ(waitForEvent(graph), EC_COMPLETE);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // The count equals the clip's 9 frames, and the picture has the size set for the window, 640 x
    // 320, not the clip's 64 x 48.
    EXPECT_EQ(graph.latestFrame(&pixels, &width, &height), 9u);
    ASSERT_EQ(pixels.size(), 640u * 320u);
    // Row 160, column 320. The last frame was written as 0x0000C0; the bounds are loose so that
    // small colour changes on the way do not matter.
    const std::uint32_t centre = pixels[160 * 640 + 320];
    EXPECT_LT(centre >> 16 & 0xFF, 0x30u);
    EXPECT_LT(centre >> 8 & 0xFF, 0x30u);
    EXPECT_GT(centre & 0xFF, 0x90u);
}

TEST(MovieGraphTest, PlaysItsSoundOnTheDevice)
{
    // Declared before the graph that uses it, so it is destroyed after the graph.
    std::unique_ptr<dsound::SoundDevice> device;
    if (dsound::SoundDevice::create(&device) != dsound::DS_OK)
        GTEST_SKIP() << "no output device";
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(writeMovie(dir.file("voiced.dat"), clip(6, true), &error)) << error;
    MovieGraph graph(device.get());
    ASSERT_EQ(graph.renderFile(dir.file("voiced.dat")), S_OK);
    ASSERT_EQ(graph.run(), S_OK);
    EXPECT_EQ(waitForEvent(graph), EC_COMPLETE);
}

TEST(MovieGraphTest, MissingAndBrokenFilesAreRefused)
{
    testsupport::TempDir dir;
    MovieGraph graph(nullptr);
    EXPECT_EQ(graph.renderFile(dir.file("none.dat")), VFW_E_NOT_FOUND);
    testsupport::writeWholeFile(dir.file("junk.dat"), std::string(4000, 'j'));
    EXPECT_NE(graph.renderFile(dir.file("junk.dat")), S_OK);
    // With no file accepted there is nothing to run.
    EXPECT_EQ(graph.run(), E_FAIL);
    // A movie cut short inside its header is there: it is not said to be missing.
    std::string error;
    ASSERT_TRUE(writeMovie(dir.file("damaged.dat"), clip(3, false), &error)) << error;
    // Keeps the first 40 bytes of a valid movie.
    testsupport::writeWholeFile(dir.file("damaged.dat"), testsupport::readWholeFile(dir.file("damaged.dat")).substr(0, 40));
    EXPECT_EQ(graph.renderFile(dir.file("damaged.dat")), VFW_E_INVALID_FILE_FORMAT);
    EXPECT_EQ(errorText(VFW_E_NOT_FOUND), "The file could not be found or opened.");
    EXPECT_EQ(errorText(VFW_E_INVALID_FILE_FORMAT).find("could not be found"), std::string::npos);
}

} // namespace
