/*
 * Builds TGA files byte by byte, reads them into an image and checks pixels, palette and result
 * codes, and compares written files with the exact bytes expected. The helpers compose headers,
 * stored pixels and the packed colour values the image works with, so each expectation is spelled
 * out apart from the reader and writer. Files live in a temporary directory belonging to the
 * fixture. The fixture also holds one image that successive reads reuse, so a test can see whether
 * an earlier picture survives a later failure.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TempDir.h"
#include "render/TgaImage.h"

using testsupport::TempDir;

namespace tgaimagetest {

// A TGA header with the given fields.
std::string header(int type, int width, int height, int depth, int descriptor, int mapType = 0, int mapFirst = 0,
                   int mapLength = 0, int entryBits = 0, int idLength = 0)
{
    // Starts from 18 zero bytes, so the origin fields at 8 to 11 stay 0. Two-byte fields are
    // stored low byte first: a width of 300 becomes 0x2C at 12 and 0x01 at 13.
    std::string h(18, '\0');
    h[0] = static_cast<char>(idLength);
    h[1] = static_cast<char>(mapType);
    h[2] = static_cast<char>(type);
    h[3] = static_cast<char>(mapFirst);
    h[4] = static_cast<char>(mapFirst >> 8);
    h[5] = static_cast<char>(mapLength);
    h[6] = static_cast<char>(mapLength >> 8);
    h[7] = static_cast<char>(entryBits);
    h[12] = static_cast<char>(width);
    h[13] = static_cast<char>(width >> 8);
    h[14] = static_cast<char>(height);
    h[15] = static_cast<char>(height >> 8);
    h[16] = static_cast<char>(depth);
    h[17] = static_cast<char>(descriptor);
    return h;
}

// One stored pixel of 24 bits, in the order blue, green, red.
std::string bgr(int b, int g, int r) { return {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)}; }

// Packs a colour as the image returns it, with blue in the low byte and alpha in the top one:
// colour(0, 0, 248) is 0xFFF80000. Alpha defaults to 255, the value that pixels read from files
// without alpha are expected to have.
std::uint32_t colour(int b, int g, int r, int a = 255)
{
    return static_cast<std::uint32_t>(b | g << 8 | r << 16 | a << 24);
}

class TgaImageTest : public ::testing::Test {
protected:
    // Writes the bytes under one fixed name and reads them into the shared image, so each call
    // replaces the previous input file and returns the result code of the read.
    int read(const std::string& bytes)
    {
        const std::string path = dir_.file("in.tga");
        testsupport::writeWholeFile(path, bytes);
        return image_.readFile(path.c_str());
    }

    TempDir dir_;
    TgaImage image_;
};

TEST_F(TgaImageTest, CreateRefusesOddDepthsAndEmptySizes)
{
    EXPECT_FALSE(image_.createImage(640, 480, 12));
    EXPECT_FALSE(image_.createImage(640, 480, 40));
    EXPECT_FALSE(image_.createImage(0, 480, 32));
    EXPECT_FALSE(image_.createImage(640, 0, 32));
    ASSERT_TRUE(image_.createImage(3, 2, 32));
    EXPECT_EQ(image_.bytesPerPixel(), 4);
    // 3 x 2 pixels of 4 bytes each.
    EXPECT_EQ(image_.pixels().size(), 24u);
    EXPECT_EQ(image_.header()[1], 1);
    EXPECT_EQ(image_.header()[16], 32);
    // Bit 0x20 of the descriptor marks the top row as the first one stored.
    EXPECT_EQ(image_.header()[17], 0x20);
}

TEST_F(TgaImageTest, TrueColourImagesWriteTopRowFirstAndReadBack)
{
    ASSERT_TRUE(image_.createImage(3, 2, 32));
    image_.setImageType(2);
    for (int y = 0; y < 2; ++y) {
        // Each pixel gets its own colour, so a swapped row or column shows. Alpha 7 is there to be
        // lost: the file stores 24 bits, and reading it back gives 255.
        for (int x = 0; x < 3; ++x)
            image_.setPixelColour(colour(x, y, 10 * x + y, 7), x, y);
    }
    const std::string path = dir_.file("out.tga");
    ASSERT_TRUE(image_.writeFile(path.c_str()));
    const std::string bytes = testsupport::readWholeFile(path);
    // The 32-bit image is written with depth 24, and its header announces a colour map of 24-bit
    // entries with length 0, so the pixels follow the header directly.
    EXPECT_EQ(bytes, header(2, 3, 2, 24, 0x20, 1, 0, 0, 24) + bgr(0, 0, 0) + bgr(1, 0, 10) + bgr(2, 0, 20) +
                         bgr(0, 1, 1) + bgr(1, 1, 11) + bgr(2, 1, 21));

    TgaImage back;
    ASSERT_EQ(back.readFile(path.c_str()), TgaImage::ReadOk);
    // The 24-bit file is widened to four bytes per pixel in memory.
    EXPECT_EQ(back.bytesPerPixel(), 4);
    EXPECT_EQ(back.getPixelColour(2, 1), colour(2, 1, 21));
    // Column 3 is just past the last one; reading outside the image yields 0.
    EXPECT_EQ(back.getPixelColour(3, 1), 0u);

    // An existing name is never replaced.
    TgaImage other;
    ASSERT_TRUE(other.createImage(1, 1, 32));
    EXPECT_FALSE(other.writeFile(path.c_str()));
    EXPECT_EQ(testsupport::readWholeFile(path), bytes);
}

// Covers a link to an existing file, whose content must stay, and a link to a missing one, whose
// target must not be created by the attempt.
TEST_F(TgaImageTest, WritingThroughALinkIsRefused)
{
    const std::string target = dir_.file("target");
    testsupport::writeWholeFile(target, "keep");
    const std::string link = dir_.file("link.tga");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string dangling = dir_.file("dangling.tga");
    ASSERT_EQ(symlink(dir_.file("nowhere").c_str(), dangling.c_str()), 0);
    ASSERT_TRUE(image_.createImage(2, 2, 32));
    EXPECT_FALSE(image_.writeFile(link.c_str()));
    EXPECT_FALSE(image_.writeFile(dangling.c_str()));
    EXPECT_EQ(testsupport::readWholeFile(target), "keep");
    EXPECT_NE(access(dir_.file("nowhere").c_str(), F_OK), 0);
}

TEST_F(TgaImageTest, BottomUpAndRunLengthFilesReadAsTheSamePicture)
{
    // 3 x 2: top row A B C, bottom row D E F.
    const std::string a = bgr(1, 2, 3), b = bgr(4, 5, 6), c = bgr(7, 8, 9);
    const std::string d = bgr(10, 11, 12), e = bgr(13, 14, 15), f = bgr(16, 17, 18);
    const std::string topDown = header(2, 3, 2, 24, 0x20) + a + b + c + d + e + f;
    // Without the 0x20 bit the first stored row is the bottom one, so the same picture needs D E F
    // ahead of A B C.
    const std::string bottomUp = header(2, 3, 2, 24, 0) + d + e + f + a + b + c;
    // A run of four C pixels continues from the first row into the second.
    const std::string cccc = bgr(7, 8, 9);
    // The low seven bits of a packet byte hold the count less one, and the top bit marks a run:
    // 0x01 is two raw pixels and 0x83 is one pixel repeated four times. Together they fill the six
    // pixels of the image.
    const std::string runs = header(10, 3, 2, 24, 0x20) + std::string(1, '\x01') + a + b + // raw 2
                             std::string(1, '\x83') + cccc;                                // run of 4
    ASSERT_EQ(read(topDown), TgaImage::ReadOk);
    const std::vector<std::uint8_t> expected = image_.pixels();
    ASSERT_EQ(read(bottomUp), TgaImage::ReadOk);
    EXPECT_EQ(image_.pixels(), expected);
    ASSERT_EQ(read(runs), TgaImage::ReadOk);
    EXPECT_EQ(image_.getPixelColour(2, 0), colour(7, 8, 9));
    EXPECT_EQ(image_.getPixelColour(0, 1), colour(7, 8, 9));
    EXPECT_EQ(image_.getPixelColour(2, 1), colour(7, 8, 9));
    EXPECT_EQ(image_.getPixelColour(1, 0), colour(4, 5, 6));
}

TEST_F(TgaImageTest, ColourMappedFilesReadTheirPaletteFromTheFirstEntry)
{
    // Entries 2 and 3 of a 16-bit map: 0x7C00 red, 0x001F blue; an image id of 2 bytes first.
    std::string file = header(1, 2, 1, 8, 0x20, 1, 2, 2, 16, 2) + "id" + std::string("\x00\x7C\x1F\x00", 4) +
                       std::string("\x02\x03", 2);
    ASSERT_EQ(read(file), TgaImage::ReadOk);
    // The palette covers indices from 0, so a map of two entries starting at 2 gives four entries,
    // with the first two left at 0. Pixel values can then index it without an offset.
    ASSERT_EQ(image_.palette().size(), 4u);
    EXPECT_EQ(image_.palette()[0], 0u);
    // The five bits of red are all set: 31 shifted left by 3 gives 248.
    EXPECT_EQ(image_.palette()[2], colour(0, 0, 248));
    EXPECT_EQ(image_.palette()[3], colour(248, 0, 0));
    EXPECT_EQ(image_.bytesPerPixel(), 1);
    EXPECT_EQ(image_.getPixel(1, 0), 3u);

    const std::string path = dir_.file("mapped.tga");
    ASSERT_TRUE(image_.writeFile(path.c_str()));
    const std::string written = testsupport::readWholeFile(path);
    // The written file is normalised: the image id is gone, and the map starts at 0 with all four
    // entries in 24 bits.
    EXPECT_EQ(written, header(1, 2, 1, 8, 0x20, 1, 0, 4, 24) + bgr(0, 0, 0) + bgr(0, 0, 0) + bgr(0, 0, 248) +
                           bgr(248, 0, 0) + std::string("\x02\x03", 2));
}

// Each broken file must give the result code of the stage that failed and leave no pixels. The
// huge image would need about 17 GB in memory, while its 64 bytes hold only 12 complete runs of
// 128 pixels, so it has to be refused for lack of data. The last case asks for 2 + 4 pixels in an
// image of 4.
TEST_F(TgaImageTest, BrokenFilesAreRefusedWithTheirResult)
{
    const struct {
        const char* name;
        std::string bytes;
        int result;
    } cases[] = {
        {"short header", header(2, 1, 1, 24, 0).substr(0, 17), TgaImage::ReadNoHeader},
        {"id past the end", header(2, 1, 1, 24, 0, 0, 0, 0, 0, 40), TgaImage::ReadNoHeader},
        {"image type 5", header(5, 1, 1, 24, 0) + bgr(1, 1, 1), TgaImage::ReadBadImageType},
        {"right to left", header(2, 1, 1, 24, 0x10) + bgr(1, 1, 1), TgaImage::ReadRightToLeft},
        {"mapped without map", header(1, 1, 1, 8, 0) + "\0", TgaImage::ReadBadColourMapType},
        {"map entry of 12 bits", header(1, 1, 1, 8, 0, 1, 0, 1, 12) + "\1\1\0", TgaImage::ReadBadColourMap},
        {"short map", header(1, 1, 1, 8, 0, 1, 0, 4, 24) + bgr(1, 1, 1), TgaImage::ReadBadColourMap},
        {"mapped depth 24", header(1, 1, 1, 24, 0, 1, 0, 1, 24) + bgr(1, 1, 1) + bgr(0, 0, 0),
         TgaImage::ReadBadIndexedPixels},
        {"short pixels", header(2, 2, 2, 24, 0) + bgr(1, 1, 1), TgaImage::ReadBadTrueColourPixels},
        {"true colour depth 12", header(2, 1, 1, 12, 0) + bgr(1, 1, 1), TgaImage::ReadBadTrueColourPixels},
        {"huge run-length image", header(10, 65535, 65535, 32, 0) + std::string(64, '\xFF'),
         TgaImage::ReadBadTrueColourPixels},
        {"run past the end", header(10, 4, 1, 24, 0) + std::string(1, '\x81') + bgr(1, 1, 1) + "\x83",
         TgaImage::ReadBadTrueColourPixels},
    };
    for (const auto& c : cases) {
        // Puts valid pixels into the image first, so the empty check below proves that a failed
        // read discards the old picture.
        ASSERT_TRUE(image_.createImage(2, 2, 32));
        EXPECT_EQ(read(c.bytes), c.result) << c.name;
        EXPECT_TRUE(image_.pixels().empty()) << c.name;
    }
    EXPECT_EQ(image_.readFile(dir_.file("missing.tga").c_str()), TgaImage::ReadOpenFailed);
}

TEST_F(TgaImageTest, QuantizePicksTheNearestEarlierEntryAndTransposeTurnsTheImage)
{
    ASSERT_TRUE(image_.createImage(3, 1, 32));
    image_.setPixelColour(colour(10, 10, 10), 0, 0);
    image_.setPixelColour(colour(200, 0, 0), 1, 0);
    image_.setPixelColour(colour(100, 100, 100), 2, 0);
    const std::uint32_t palette[] = {colour(0, 0, 0), colour(255, 0, 0), colour(90, 100, 110),
                                     colour(110, 100, 90)};
    // Returns a new colour-mapped image and leaves the source as it was, which the transpose below
    // still relies on.
    const TgaImage mapped = image_.quantize(palette, 4);
    EXPECT_EQ(mapped.header()[2], 1);
    EXPECT_EQ(mapped.header()[7], 24);
    EXPECT_EQ(mapped.getPixel(0, 0), 0u);
    EXPECT_EQ(mapped.getPixel(1, 0), 1u);
    // The pixel differs from entry 2 by 10, 0, 10 and from entry 3 by 0 in none but the middle
    // channel as well, so both are at a squared distance of 200.
    EXPECT_EQ(mapped.getPixel(2, 0), 2u); // equally near entries 2 and 3: the earlier one

    image_.transpose();
    EXPECT_EQ(image_.width(), 1);
    EXPECT_EQ(image_.height(), 3);
    // Columns become rows: the pixel from (1, 0) is now at (0, 1), and the height in the header
    // follows.
    EXPECT_EQ(image_.getPixelColour(0, 1), colour(200, 0, 0));
    EXPECT_EQ(image_.header()[14], 3);
}

// A refused write must not leave an empty or partial file behind. The pixel buffer is also held to
// the exact size of the layout: 4 x 4 pixels of one byte need 16 bytes, so 15 are turned down.
TEST_F(TgaImageTest, ImagesWhosePixelsDoNotFitTheirLayoutAreNotWritten)
{
    ASSERT_TRUE(image_.createImage(4, 4, 8)); // 8-bit pixels without a palette
    EXPECT_FALSE(image_.writeFile(dir_.file("no-palette.tga").c_str()));
    EXPECT_NE(access(dir_.file("no-palette.tga").c_str(), F_OK), 0);
    EXPECT_FALSE(image_.setPixels(std::vector<std::uint8_t>(15)));
}

} // namespace tgaimagetest
