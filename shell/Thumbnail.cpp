/*
 * Turns a grabbed frame into a self-contained block of 8-bit pixels behind a header and a table of
 * row offsets. makeThumbnail writes the header and table first, so a frame that is empty or has
 * too few pixels still gives a well-formed block whose pixels are all index 0. An 8-bit frame is
 * cropped, and its indices are copied. A 16-bit frame is scaled: samplePositions picks the source
 * columns and rows, and nearestIndex searches the palette that sortByBrightness has put in order.
 */
#include "shell/Thumbnail.h"

#include <algorithm>

#include "core/detail/LittleEndian.h"
#include "scene/GrabbedFrame.h"

namespace thumbnail {

namespace {

constexpr std::uint32_t BitmapFormat = 0x78000;
constexpr std::uint32_t FrameFormat = 0x60000000;
constexpr std::uint32_t FrameOffset = 24;
// Five 32-bit fields; with FrameOffset they end at byte 44, where the row table starts
// (headerSize).
constexpr std::uint32_t FrameHeaderSize = 20;

// Keeps the palette index beside the colour, since sorting loses the entry's place.
struct SortedEntry {
    float brightness;
    int index;
    int red, green, blue;
};

float brightnessOf(int red, int green, int blue)
{
    // The weights add up to 1, so the result stays within 0 to 255 like the channels.
    return 0.587f * static_cast<float>(green) + 0.299f * static_cast<float>(red) + 0.114f * static_cast<float>(blue);
}

// Darkest first; equal brightness keeps the palette order.
std::vector<SortedEntry> sortByBrightness(std::span<const win::PALETTEENTRY> palette)
{
    std::vector<SortedEntry> sorted;
    // At most 256 entries, so that each index fits the byte nearestIndex answers.
    const std::size_t count = std::min<std::size_t>(palette.size(), 256);
    for (std::size_t i = 0; i < count; ++i) {
        const win::PALETTEENTRY& e = palette[i];
        sorted.push_back({brightnessOf(e.peRed, e.peGreen, e.peBlue), static_cast<int>(i), e.peRed, e.peGreen, e.peBlue});
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SortedEntry& a, const SortedEntry& b) { return a.brightness < b.brightness; });
    return sorted;
}

std::uint8_t nearestIndex(const std::vector<SortedEntry>& sorted, std::uint16_t pixel)
{
    // The pixel is 5-6-5 with red on top. The shifts leave the low bits zero, so 0xFFFF becomes
    // 248, 252, 248 with brightness about 250.3, still within 5 of a palette white at 255.
    const int blue = (pixel & 0x1F) << 3;
    const int red = ((pixel >> 11) & 0x1F) << 3;
    const int green = ((pixel >> 5) & 0x3F) << 2;
    const float brightness = brightnessOf(red, green, blue);
    // Index 0 is the answer when no entry lies within the brightness window, and for an empty
    // palette.
    int best = 0;
    long bestDistance = -1;
    for (const SortedEntry& e : sorted) {
        const float difference = e.brightness - brightness;
        // Too dark: brighter entries may follow. Past the upper bound the loop can stop, which is
        // right only because the list is sorted.
        if (difference <= -5.0f)
            continue;
        if (difference > 5.0f)
            break;
        const long dr = e.red - red;
        const long dg = e.green - green;
        const long db = e.blue - blue;
        const long distance = dr * dr + dg * dg + db * db;
        // Strictly less, so the first of equally distant entries wins: the darker one, or the
        // lower index at equal brightness.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = e.index;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Source positions of the destination cells by nearest neighbour with an error accumulator:
// before each cell after the first the source steps while the accumulator is at most the source
// size, adding the destination size each step, then gives back the source size.
std::vector<int> samplePositions(int sourceSize, int destinationSize)
{
    std::vector<int> positions(static_cast<std::size_t>(destinationSize));
    int source = 0;
    int accumulator = 0;
    for (int d = 0; d < destinationSize; ++d) {
        // The clamp is needed because the source can step past the end: 3 cells from 3 give 0, 2,
        // 3, and the last becomes 2. 640 to 256 starts 0, 3, 6, 8, 11.
        positions[static_cast<std::size_t>(d)] = std::min(source, std::max(sourceSize - 1, 0));
        while (accumulator <= sourceSize) {
            accumulator += destinationSize;
            ++source;
        }
        accumulator -= sourceSize;
    }
    return positions;
}

} // namespace

} // namespace thumbnail

using namespace thumbnail;

std::vector<std::uint8_t> makeThumbnail(const GrabbedFrame& frame, std::span<const win::PALETTEENTRY> palette,
                                        int width, int height)
{
    // Starts zeroed; the header fields not stored below and any pixels not filled rely on that.
    std::vector<std::uint8_t> block(blockSize(width, height));
    std::uint8_t* p = block.data();
    detail::storeU16(p + 0, static_cast<std::uint16_t>(width));
    detail::storeU16(p + 4, static_cast<std::uint16_t>(height));
    detail::storeU32(p + 8, 1);
    detail::storeU32(p + 12, BitmapFormat);
    detail::storeU32(p + 16, FrameOffset);
    // Counted from byte 24, not from the block's start. For 256 x 128 it is 532, so the pixels
    // begin at byte 556 and the frame size is 33,300, which with the 24 bytes before it makes the
    // whole block of 33,324.
    const std::uint32_t rowsStart = static_cast<std::uint32_t>(height) * 4 + FrameHeaderSize;
    detail::storeU32(p + 20, rowsStart + static_cast<std::uint32_t>(width * height));
    detail::storeU32(p + 24, FrameFormat);
    detail::storeU32(p + 28, static_cast<std::uint32_t>(width));
    detail::storeU32(p + 32, static_cast<std::uint32_t>(height));
    for (int r = 0; r < height; ++r)
        detail::storeU32(p + headerSize + std::size_t(r) * 4, rowsStart + static_cast<std::uint32_t>(r * width));
    std::uint8_t* rows = p + FrameOffset + rowsStart;

    const bool sixteen = (frame.flags & GrabbedFrame::Flag16Bit) != 0;
    const std::size_t pixelCount = std::size_t(std::max(frame.width, 0)) * std::size_t(std::max(frame.height, 0));
    if (frame.width <= 0 || frame.height <= 0)
        return block;
    if (!sixteen) {
        // Palette indices already: the first rows, cut to the thumbnail's width.
        if (frame.pixels8.size() < pixelCount)
            return block;
        // The two strides differ: the source advances by the frame's width, the target by the
        // thumbnail's. A smaller frame leaves index 0 at the right and bottom.
        for (int r = 0; r < std::min(height, frame.height); ++r)
            std::copy_n(frame.pixels8.begin() + std::ptrdiff_t(r) * frame.width, std::min(width, frame.width),
                        rows + std::size_t(r) * std::size_t(width));
        return block;
    }
    if (frame.pixels16.size() < pixelCount)
        return block;
    const std::vector<SortedEntry> sorted = sortByBrightness(palette);
    // Worked out once per axis, as each row uses the same columns.
    const std::vector<int> columns = samplePositions(frame.width, width);
    const std::vector<int> sourceRows = samplePositions(frame.height, height);
    for (int r = 0; r < height; ++r) {
        const std::uint16_t* source = frame.pixels16.data() + std::size_t(sourceRows[std::size_t(r)]) * std::size_t(frame.width);
        for (int c = 0; c < width; ++c)
            rows[std::size_t(r) * std::size_t(width) + std::size_t(c)] = nearestIndex(sorted, source[columns[std::size_t(c)]]);
    }
    return block;
}
