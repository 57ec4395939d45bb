#include "scene/MousePointer.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/Canvas.h"
#include "core/Rect.h"
#include "core/detail/LittleEndian.h"
#include "scene/BitmapManager.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"

namespace {

// A pointer bitmap of 30 raw 8-bit frames of 3 x 2 texels, frame f filled with index f + 1 and its
// hot spot at (1, 1).
std::string pointerBitmap()
{
    constexpr int Frames = 30;
    std::vector<std::uint8_t> bitmap(16 + 8 * Frames, 0);
    detail::storeU16(bitmap, 0, 3);
    detail::storeU16(bitmap, 4, 2);
    detail::storeU16(bitmap, 8, Frames);
    for (int f = 0; f < Frames; ++f) {
        std::vector<std::uint8_t> frame(20 + 8 + 6, static_cast<std::uint8_t>(f + 1));
        detail::storeU32(frame, 0, 0x20000000u);
        detail::storeU32(frame, 4, 3);
        detail::storeU32(frame, 8, 2);
        detail::storeU32(frame, 12, 1);
        detail::storeU32(frame, 16, 1);
        detail::storeU32(frame, 20, 28);
        detail::storeU32(frame, 24, 31);
        detail::storeU32(bitmap, 16 + 8 * static_cast<std::size_t>(f), static_cast<std::uint32_t>(bitmap.size()));
        detail::storeU32(bitmap, 20 + 8 * static_cast<std::size_t>(f), static_cast<std::uint32_t>(frame.size()));
        bitmap.insert(bitmap.end(), frame.begin(), frame.end());
    }
    return {bitmap.begin(), bitmap.end()};
}

TEST(MousePointer, DrawsItsFrameWithTheHotSpotOnTheMouse)
{
    testsupport::TempDir dir;
    testsupport::ArchiveWriter archive(8000);
    archive.entry(512, pointerBitmap());
    ASSERT_TRUE(archive.writeTo(dir.file("bitmaps.flx")));
    BitmapManager bitmaps(dir.file("bitmaps.flx"), dir.file("info.flx"));
    currentBitmapManager = &bitmaps;
    MousePointer pointer;
    pointer.init(320, 240);
    currentBitmapManager = nullptr;

    Canvas canvas;
    ASSERT_TRUE(canvas.create(16, 8, 8, nullptr, 0));
    canvas.clear(0);
    const Rect client{0, 0, 15, 7};
    pointer.draw(canvas);
    EXPECT_EQ(canvas.pixels[0], 0) << "not shown before the mouse moves in";

    ASSERT_TRUE(pointer.onMouseMove(5, 3, client));
    pointer.draw(canvas);
    const auto at = [&canvas](int x, int y) { return canvas.pixels[y * canvas.pitch + x]; };
    EXPECT_EQ(at(4, 2), 30) << "rest frame 29, its top-left one left of and above the mouse";
    EXPECT_EQ(at(6, 3), 30);
    EXPECT_EQ(at(7, 3), 0);
    EXPECT_EQ(at(4, 4), 0);

    EXPECT_FALSE(pointer.onMouseMove(40, 3, client));
    EXPECT_EQ(pointer.x(), 5) << "a position outside is not kept";
    canvas.clear(0);
    pointer.draw(canvas);
    EXPECT_EQ(at(4, 2), 0) << "hidden outside the client area";

    pointer.onMouseMove(5, 3, client);
    pointer.setPointerType(1);
    canvas.clear(0);
    pointer.draw(canvas);
    EXPECT_EQ(at(4, 2), 1) << "frame 119 is past the count and reads frame 0";
    pointer.update();
    canvas.clear(0);
    pointer.draw(canvas);
    EXPECT_EQ(at(4, 2), 0) << "outside the free cursor it is not drawn";
}

TEST(MousePointer, FrameFollowsDirectionAndDistanceBand)
{
    struct Case {
        int dx, dy, frame;
    };
    const Case cases[] = {
        {0, -10, 0}, {10, 0, 8}, {0, 10, 16}, {-10, 0, 24}, {10, -10, 4}, {10, 10, 12}, {-10, 10, 20},
        {-10, -10, 28}, {143, 0, 8}, {144, 0, 40}, {0, -101, 0}, {0, -102, 32}, {286, 0, 40}, {287, 0, 72}, {0, -202, 32},
        {0, -203, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MousePointer::frameForOffset(c.dx, c.dy), c.frame) << c.dx << ", " << c.dy;
}

} // namespace
