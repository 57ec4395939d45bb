/*
 * Tests an animated mouse pointer from drawn pixels down to the choice of frames. A mouse move
 * records the position and whether the pointer shows, a command stores a code that takes effect at
 * the next animation step, and drawing paints the current frame shifted by its hot spot. The
 * drawing test writes a small bitmap archive and loads it through the current bitmap manager,
 * while the animation tests work on frame numbers alone and need no bitmap.
 */
#include "scene/MousePointer.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/Canvas.h"
#include "core/Rect.h"
#include "core/detail/LittleEndian.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "scene/BitmapManager.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"

namespace {

// A pointer bitmap of 30 raw 8-bit frames of 3 x 2 texels, frame f filled with index f + 1 and its
// hot spot at (1, 1).
std::string pointerBitmap()
{
    constexpr int Frames = 30;
    // A 16-byte header and then an 8-byte entry for each frame, holding its offset and size: 256
    // bytes in all before the first frame.
    std::vector<std::uint8_t> bitmap(16 + 8 * Frames, 0);
    detail::storeU16(bitmap, 0, 3);
    detail::storeU16(bitmap, 4, 2);
    detail::storeU16(bitmap, 8, Frames);
    for (int f = 0; f < Frames; ++f) {
        // 20 bytes of header, two 4-byte row offsets and 6 texels make 34 bytes. All are filled
        // with the index first; the stores below overwrite the first 28, so that only the texels
        // keep it.
        std::vector<std::uint8_t> frame(20 + 8 + 6, static_cast<std::uint8_t>(f + 1));
        detail::storeU32(frame, 0, 0x20000000u);
        detail::storeU32(frame, 4, 3);
        detail::storeU32(frame, 8, 2);
        detail::storeU32(frame, 12, 1);
        detail::storeU32(frame, 16, 1);
        detail::storeU32(frame, 20, 28);
        // The second row starts 3 texels after the first, at 28 + 3.
        detail::storeU32(frame, 24, 31);
        // The offset is taken before the frame is appended, so it is where the frame will start:
        // 256 for frame 0, 290 for frame 1.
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
    // The manager is current only while init runs. The draws below work without it, so the pointer
    // must have what it needs by then.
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
    // The hot spot (1, 1) puts the top-left texel at (4, 2), so the 3 x 2 frame covers x 4 to 6
    // and y 2 to 3. Frame 29 is filled with index 30, and the points just right of and below it
    // stay 0.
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
    // Frames 0 to 95 are three distance bands of 32 directions, clockwise from straight up, with y
    // growing downward. Right is 8, down 16 and left 24, and each further band adds 32. The bands
    // are wider across than down: they change at 144 and 287 horizontally but at 102 and 203
    // vertically. So (287, 0) is direction 8 in band 2, frame 72.
    const Case cases[] = {
        {0, -10, 0}, {10, 0, 8}, {0, 10, 16}, {-10, 0, 24}, {10, -10, 4}, {10, 10, 12}, {-10, 10, 20},
        {-10, -10, 28}, {143, 0, 8}, {144, 0, 40}, {0, -101, 0}, {0, -102, 32}, {286, 0, 40}, {287, 0, 72}, {0, -202, 32},
        {0, -203, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MousePointer::frameForOffset(c.dx, c.dy), c.frame) << c.dx << ", " << c.dy;
}

} // namespace

namespace {

TEST(MousePointerAnimation, TurnsTheShorterWayABandOrADirectionAtATime)
{
    // A frame is 32 x band + direction. From 70, which is band 2 and direction 6, to 5 the band
    // falls first, through 38 to 6, and only then does the direction turn. At the target the frame
    // stays, as the repeated 3 and 67 show.
    const struct {
        int from, target;
        std::vector<int> steps;
    } cases[] = {
        {0, 3, {1, 2, 3, 3}},
        {0, 20, {31, 30, 29}},       // forward would take 20 steps
        {0, 16, {31}},               // 16 forward: more than 15, so backward
        {0, 15, {1}},
        {30, 1, {31, 0, 1}},
        {3, 67, {35, 67, 67}},       // bands first, one at a time
        {70, 5, {38, 6, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from * 100 + c.target);
        MousePointer pointer;
        pointer.startRun(0);
        pointer.turnToward(c.from); // from a run: the rest direction turns first
        // The number of calls needed depends on the start value, so it turns until it gets there.
        while (pointer.currentFrame() != c.from)
            pointer.turnToward(c.from);
        for (int expected : c.steps)
            EXPECT_EQ(pointer.turnToward(c.target), expected);
        EXPECT_FALSE(pointer.inRun());
    }
}

TEST(MousePointerAnimation, RunsPlayTheirFixedFramesAndTheRandomRunStaysInItsRange)
{
    // First and last frame of each run, both included. Together the six runs cover 96 to 119
    // without a gap, directly after the 96 direction frames.
    const int runs[MousePointer::RunCount][2] = {{96, 100}, {101, 102}, {103, 108}, {109, 113}, {114, 117}, {118, 119}};
    for (int r = 0; r < MousePointer::RunCount; ++r) {
        MousePointer pointer;
        pointer.startRun(r);
        std::vector<int> frames{pointer.currentFrame()};
        // A step returns true when it has moved to a new frame. On the last frame it returns false
        // and stays there, so run 0 yields five frames, 96 to 100.
        while (pointer.stepRun())
            frames.push_back(pointer.currentFrame());
        EXPECT_EQ(frames.front(), runs[r][0]);
        EXPECT_EQ(frames.back(), runs[r][1]);
        EXPECT_EQ(int(frames.size()), runs[r][1] - runs[r][0] + 1);
        EXPECT_FALSE(pointer.stepRun());
        EXPECT_EQ(pointer.currentFrame(), runs[r][1]);
    }
    // The end of a random run varies, so many runs are tried and only the range of final frames is
    // checked.
    for (int i = 0; i < 50; ++i) {
        MousePointer pointer;
        pointer.startRandomRun();
        EXPECT_EQ(pointer.currentFrame(), MousePointer::RandomRunStart);
        while (pointer.stepRun())
            ;
        EXPECT_GE(pointer.currentFrame(), 111);
        EXPECT_LE(pointer.currentFrame(), 119);
    }
}

TEST(MousePointerAnimation, CommandCodesAreStoredAndDispatchedByTheSteps)
{
    MousePointer pointer;
    EXPECT_EQ(pointer.state(), MousePointer::IdleState);
    for (int refused : {-1, 14, 15, 99}) {
        EXPECT_FALSE(pointer.command(refused)) << refused;
        EXPECT_EQ(pointer.state(), MousePointer::IdleState);
    }

    // A fixed run plays once from the step after the command, then the pointer idles.
    ASSERT_TRUE(pointer.command(2));
    EXPECT_EQ(pointer.currentFrame(), MousePointer::RestFrame) << "nothing happens before the step";
    std::vector<int> frames;
    // The run has six frames; the two extra steps show that it is not repeated and that the last
    // frame stays.
    for (int step = 0; step < 8; ++step) {
        pointer.animate();
        frames.push_back(pointer.currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{103, 104, 105, 106, 107, 108, 108, 108}));
    EXPECT_EQ(pointer.state(), MousePointer::IdleState);

    // Tracking turns toward the mouse's direction from the centre, one step at a time, and holds
    // the tracked position while locked.
    pointer.onMouseMove(320 + 10, 240);       // straight right, nearest band: frame 8
    ASSERT_TRUE(pointer.command(MousePointer::TrackCommand));
    // More steps than the longest turn inside one band, which is 16 directions, so the pointer has
    // arrived by the end.
    for (int step = 0; step < 40; ++step)
        pointer.animate();
    EXPECT_EQ(pointer.currentFrame(), MousePointer::frameForOffset(10, 0));
    pointer.locked = 1;
    pointer.onMouseMove(320, 240 + 10);
    pointer.animate();
    EXPECT_EQ(pointer.trackedY(), 240) << "locked: the steps keep the tracked position";
    EXPECT_EQ(pointer.currentFrame(), MousePointer::frameForOffset(10, 0));
    pointer.locked = 0;
    pointer.animate();
    EXPECT_EQ(pointer.trackedY(), 250);
    // The new target is straight down, frame 16. One step goes only from 8 to 9, so the frame has
    // left 8 without having arrived.
    EXPECT_NE(pointer.currentFrame(), MousePointer::frameForOffset(10, 0));

    // Codes without their own work are kept and change no frame.
    for (int code = 8; code < MousePointer::CommandCount; ++code) {
        const int before = pointer.currentFrame();
        ASSERT_TRUE(pointer.command(code));
        pointer.animate();
        EXPECT_EQ(pointer.state(), code);
        EXPECT_EQ(pointer.currentFrame(), before);
    }
}

TEST(MousePointerAnimation, MouseMovesCaptureThePointerInsideTheClientAreaAndReleaseItOutside)
{
    // Static, so the window class is registered once and the window is kept for the rest of the
    // run.
    static const win::HWND window = [] {
        win::WNDCLASSA c;
        c.lpszClassName = "MousePointerTestWindow";
        c.lpfnWndProc = win::defWindowProc;
        win::registerClass(c);
        return win::createWindowEx(0, "MousePointerTestWindow", "game", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 640,
                                   480, nullptr, nullptr, nullptr, nullptr);
    }();
    MousePointer pointer;
    // Drops a capture left over from earlier, so that the check below sees the one made by this
    // move.
    win::releaseCapture();
    EXPECT_TRUE(pointer.onMouseMove(window, 100, 200));
    EXPECT_TRUE(pointer.shown());
    EXPECT_EQ(win::getCapture(), window);
    EXPECT_EQ(pointer.x(), 100);
    EXPECT_EQ(pointer.y(), 200);
    // (639, 479) is the last pixel of a borderless 640 x 480 window; x = 640 is the first one
    // outside.
    EXPECT_TRUE(pointer.onMouseMove(window, 639, 479));
    EXPECT_FALSE(pointer.onMouseMove(window, 640, 10));
    EXPECT_FALSE(pointer.shown());
    EXPECT_EQ(win::getCapture(), nullptr);
    EXPECT_EQ(pointer.x(), 639) << "a position outside is not kept";
}

} // namespace
