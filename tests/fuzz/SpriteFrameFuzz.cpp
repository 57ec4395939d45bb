// The sprite-frame decoder over arbitrary bytes: every frame is drawn whole, refused whole or found
// outside, at several positions and clips, on 8- and 16-bit canvases whose pixels sit between
// guard bytes that must stay untouched. The pixel tests on the same bytes must stay in bounds.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/Shape.h"
#include "core/SpriteFrame.h"

namespace {

constexpr int Width = 12;
constexpr int Height = 9;
constexpr std::size_t Guard = 32;
constexpr std::uint8_t GuardByte = 0xA5;

struct GuardedCanvas {
    std::vector<std::uint8_t> memory;
    Canvas canvas;

    explicit GuardedCanvas(int bitsPerPixel)
        : memory(Guard + static_cast<std::size_t>(Width) * Height * (bitsPerPixel / 8) + Guard, GuardByte)
    {
        if (!canvas.create(Width, Height, bitsPerPixel, memory.data() + Guard, 0))
            std::abort();
    }

    void checkGuards() const
    {
        const bool intact = std::all_of(memory.begin(), memory.begin() + Guard, [](std::uint8_t b) { return b == GuardByte; }) &&
                            std::all_of(memory.end() - Guard, memory.end(), [](std::uint8_t b) { return b == GuardByte; });
        if (!intact)
            std::abort();
    }
};

void checkResult(int result)
{
    if (result != Canvas::SpriteDrawn && result != Canvas::SpriteOutside && result != Canvas::SpriteRefused)
        std::abort();
}

// The frame behind a one-frame bitmap header and table.
std::vector<std::uint8_t> asBitmap(std::span<const std::uint8_t> frame)
{
    std::vector<std::uint8_t> bitmap(BitmapHeader::Size + BitmapHeader::FrameEntrySize, 0);
    bitmap[8] = 1;   // frame count
    const auto offset = static_cast<std::uint32_t>(bitmap.size());
    const auto size = static_cast<std::uint32_t>(frame.size());
    for (int i = 0; i < 4; ++i) {
        bitmap[BitmapHeader::Size + i] = static_cast<std::uint8_t>(offset >> (8 * i));
        bitmap[BitmapHeader::Size + 4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    bitmap.insert(bitmap.end(), frame.begin(), frame.end());
    return bitmap;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> frame(data, size);
    GuardedCanvas eight(8);
    GuardedCanvas sixteen(16);

    SpriteFrame checked;
    const bool readable = checked.open(frame) && checked.checkRows();
    const bool frame16 = readable && checked.header().bytesPerPixel() == 2;

    const int positions[][2] = {{0, 0}, {5, 4}, {-3, -2}, {11, 8}, {-7, 6}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
    const Rect clips[] = {{0, 0, Width - 1, Height - 1}, {2, 1, 6, 5}, {-50, -50, 50, 50}};
    for (const Rect& clip : clips) {
        eight.canvas.clip = clip;
        sixteen.canvas.clip = clip;
        for (const auto& p : positions) {
            const int onEight = eight.canvas.drawSprite(frame, p[0], p[1]);
            const int onSixteen = sixteen.canvas.drawSprite(frame, p[0], p[1]);
            checkResult(onEight);
            checkResult(onSixteen);
            checkResult(sixteen.canvas.drawSprite16(frame, p[0], p[1]));
            checkResult(sixteen.canvas.drawSprite8To16(frame, p[0], p[1]));
            // A frame is refused exactly when it cannot be read, or is 16-bit on an 8-bit canvas.
            if ((onSixteen == Canvas::SpriteRefused) == readable)
                std::abort();
            if ((onEight == Canvas::SpriteRefused) != (!readable || frame16))
                std::abort();
            hitTestRunLengthFrame(frame, p[0], p[1], 3, 2);
        }
    }
    eight.checkGuards();
    sixteen.checkGuards();

    const std::vector<std::uint8_t> bitmap = asBitmap(frame);
    for (const auto& p : {std::pair{0, 0}, std::pair{3, 2}, std::pair{-1, 0}, std::pair{INT_MAX, INT_MAX}})
        Shape::isTransparentAt(bitmap, p.first, p.second, 0);
    return 0;
}
