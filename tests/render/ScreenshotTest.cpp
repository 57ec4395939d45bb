/*
 * Checks how a screenshot gets its name, its file bytes and its colours. The file tests look for a
 * free numbered name, write a known pixel pattern under it and read the result back. Names are
 * relative, so the fixture makes a temporary folder the current one and gathers log text in a
 * list. The conversion test works on small pixel arrays in memory.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "RecordingRasterizer.h"
#include "tests/support/TempDir.h"
#include "core/CrashBox.h"
#include "render/Screenshot.h"
#include "render/TgaImage.h"

using testsupport::RecordingRasterizer;
using testsupport::TempDir;

namespace screenshottest {

// Runs in a fresh current folder, where screenshots are written.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        previous_ = buffer;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        // The sink captures this fixture, so it must be taken out again before the fixture is
        // destroyed.
        previousSink_ = setLogSink([this](const char* text) { log_.emplace_back(text); });
    }
    void TearDown() override
    {
        // Comes before the folder check, because a failed ASSERT leaves the function at once.
        setLogSink(previousSink_);
        ASSERT_EQ(chdir(previous_.c_str()), 0);
    }

    TempDir dir_;
    std::string previous_;
    std::vector<std::string> log_;
    LogSink previousSink_;
};

TEST_F(ScreenshotTest, TheFirstFreeNameGetsATrueColourFileOfTheScreen)
{
    testsupport::writeWholeFile("q7-0.tga", "taken");
    testsupport::writeWholeFile("q7-1.tga", "taken");
    const std::string name = firstFreeScreenshotName();
    ASSERT_EQ(name, "q7-2.tga");

    RecordingRasterizer raster(640, 480);
    ASSERT_TRUE(raster.saveScreenshot(name.c_str()));
    const std::string bytes = testsupport::readWholeFile(name);
    // An 18-byte header and three bytes for each of 307200 pixels make 921618.
    ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 3u);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[16], 24);
    EXPECT_EQ(bytes[17], 0x20);

    TgaImage image;
    ASSERT_EQ(image.readFile(name.c_str()), TgaImage::ReadOk);
    ASSERT_EQ(image.width(), 640);
    ASSERT_EQ(image.height(), 480);
    // The strides take a sample spread over the picture instead of comparing every pixel.
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(image.getPixelColour(x, y), RecordingRasterizer::shotPixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(firstFreeScreenshotName(), "q7-3.tga");
}

TEST_F(ScreenshotTest, WhenEveryNameIsTakenNothingIsOverwritten)
{
    for (int n = 0; n < 3; ++n)
        testsupport::writeWholeFile("q7-" + std::to_string(n) + ".tga", "taken");
    // A limit of 3 tries the numbers 0 to 2. With those taken the name is empty, and one log line
    // mentions the last name tried.
    EXPECT_EQ(firstFreeScreenshotName(3), "");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("q7-2.tga"), std::string::npos);

    RecordingRasterizer raster(8, 8);
    // Writing refuses an existing file by itself, whatever the name search returned.
    EXPECT_FALSE(raster.saveScreenshot("q7-2.tga"));
    EXPECT_EQ(testsupport::readWholeFile("q7-2.tga"), "taken");
}

TEST_F(ScreenshotTest, ScreenPixelsOfEachDepthBecomeBlueGreenRedOpaque)
{
    // 16 bits, 5-6-5: full red, full green; channels shifted up to 8 bits.
    const std::uint8_t pixels16[] = {0x00, 0xF8, 0xE0, 0x07};
    // Channels are shifted up and the low bits stay 0, so five full bits give 31 << 3 = 0xF8 and
    // six give 63 << 2 = 0xFC.
    EXPECT_EQ(convertScreenPixels(pixels16, 4, 2, 1, ScreenFormat{}),
              (std::vector<std::uint32_t>{0xFFF80000u, 0xFF00FC00u}));
    // 1-5-5-5 masks.
    const std::uint8_t pixel555[] = {0x1F, 0x7C};
    EXPECT_EQ(convertScreenPixels(pixel555, 2, 1, 1, ScreenFormat{16, 0x7C00, 0x03E0, 0x001F}),
              (std::vector<std::uint32_t>{0xFFF800F8u}));
    // 24 bits: the first byte is red; rows follow the pitch.
    const std::uint8_t pixels24[] = {1, 2, 3, 0, 4, 5, 6, 0};
    // With a pitch of 4 and a width of 1, the fourth byte of each row is padding and must be
    // skipped.
    EXPECT_EQ(convertScreenPixels(pixels24, 4, 1, 2, ScreenFormat{24, 0, 0, 0}),
              (std::vector<std::uint32_t>{0xFF010203u, 0xFF040506u}));
    // 32 bits: each channel as it is.
    const std::uint8_t pixel32[] = {0x30, 0x20, 0x10, 0x00};
    EXPECT_EQ(convertScreenPixels(pixel32, 4, 1, 1, ScreenFormat{32, 0xFF0000, 0xFF00, 0xFF}),
              (std::vector<std::uint32_t>{0xFF102030u}));
    // A depth of 8 is not converted: the pixel stays 0, without even the opaque alpha.
    EXPECT_EQ(convertScreenPixels(pixel32, 4, 1, 1, ScreenFormat{8, 0, 0, 0}), (std::vector<std::uint32_t>{0u}));
}

} // namespace screenshottest
