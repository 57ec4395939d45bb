/*
 * Checks the animation clock, pausing, centre point and save record of a screen overlay by feeding
 * it made-up millisecond times, so no test waits on a real clock. The animation tests hand over a
 * material with a start time, then step to later times and read back the frame shown. The save
 * test writes records to a temporary file, rewinds it and loads them into fresh overlays.
 */
#include "scene/ScreenOverlay.h"

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/SaveStream.h"

namespace {

Material animation(int first, int last, int fps, Material::AnimationMode mode)
{
    Material m;
    m.firstFrame = m.frame = static_cast<std::uint8_t>(first);
    m.lastFrame = static_cast<std::uint8_t>(last);
    m.framesPerSecond = static_cast<std::uint8_t>(fps);
    m.animationMode = mode;
    return m;
}

TEST(ScreenOverlay, FramesStepOnceLoopAndPingPongAtTheFrameRate)
{
    struct Case {
        const char* name;
        Material material;
        std::vector<int> frames;   // after each further 100 ms
    };
    // At 10 frames a second each 100 ms step is one frame. Ping-pong over 0 to 3 shows each end
    // frame once before turning, and a rate of 0 holds the first frame.
    const Case cases[] = {
        {"once", animation(2, 5, 10, Material::Once), {3, 4, 5, 5, 5}},
        {"loop", animation(0, 2, 10, Material::Loop), {1, 2, 0, 1}},
        {"ping-pong", animation(0, 3, 10, Material::PingPong), {1, 2, 3, 2, 1, 0, 1}},
        {"frame rate 0", animation(0, 3, 0, Material::Loop), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenOverlay overlay;
        overlay.setAnimation(&c.material, 1000);
        EXPECT_EQ(overlay.material().flags & ScreenOverlay::BlendedFlag, ScreenOverlay::BlendedFlag);
        std::uint32_t now = 1000;
        for (int frame : c.frames) {
            now += 100;
            overlay.stepFrames(now);
            EXPECT_EQ(overlay.material().frame, frame) << now;
        }
    }
    // Several frame times at once step several frames.
    ScreenOverlay overlay;
    const Material once = animation(2, 5, 10, Material::Once);
    overlay.setAnimation(&once, 0);
    // Three frame times have passed, so 2 becomes 5 in one call. Reaching the last frame is not
    // yet the end; the step at 400 finds no further frame.
    overlay.stepFrames(300);
    EXPECT_EQ(overlay.material().frame, 5);
    overlay.stepFrames(400);
    EXPECT_EQ(overlay.material().frame, 5);
    EXPECT_EQ(overlay.material().animationMode, Material::None) << "the once-animation has ended";
}

TEST(ScreenOverlay, PauseDelaysTheNextFrameByThePausedTime)
{
    ScreenOverlay overlay;
    const Material loop = animation(0, 9, 10, Material::Loop);
    overlay.setAnimation(&loop, 0);
    // Pauses nest, so two need two resumes, and the time counts from the first. Frame 1 was due at
    // 100; paused from 50 to 2050, it moves by 2000 to 2100. Counting from the second pause would
    // make it due at 2090 and fail the check at 2099.
    overlay.pause(50);
    overlay.pause(60);
    overlay.stepFrames(500);
    EXPECT_EQ(overlay.material().frame, 0);
    overlay.resume(1000);
    EXPECT_TRUE(overlay.paused());
    overlay.resume(2050);
    overlay.stepFrames(2099);
    EXPECT_EQ(overlay.material().frame, 0);
    overlay.stepFrames(2100);
    EXPECT_EQ(overlay.material().frame, 1);
}

TEST(ScreenOverlay, CentreIsClampedToTheOverlay)
{
    ScreenOverlay overlay;
    overlay.setSize(640, 480);
    EXPECT_EQ(overlay.centre().x, 320.0f);
    overlay.setCentrePosition(-5, 1000);
    EXPECT_EQ(overlay.centre().x, 0.0f);
    EXPECT_EQ(overlay.centre().y, 480.0f);
    EXPECT_EQ(overlay.centre().u, 0.0f);
    EXPECT_EQ(overlay.centre().v, 1.0f);
    overlay.setCentreFraction(0.25f, 2.0f);
    EXPECT_EQ(overlay.centre().x, 160.0f);
    EXPECT_EQ(overlay.centre().y, 480.0f);
    // The centre keeps its fraction when the size changes: 0.25 of 100 is 25.
    overlay.setSize(100, 100);
    EXPECT_EQ(overlay.centre().x, 25.0f);
    EXPECT_EQ(overlay.corner(2).x, 100.0f);
}

TEST(ScreenOverlay, SaveRecordRoundTripsAndAnUnknownVersionFails)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ScreenOverlay saved;
    saved.setSize(640, 480);
    saved.setDepth(4.5f);
    saved.setColour(0x67680A);
    saved.setAlpha(128);
    saved.setCentreAlpha(32);
    saved.setUseCentre(true);
    saved.setVisible(true);
    const Material loop = animation(1, 4, 10, Material::Loop);
    saved.setAnimation(&loop, 1000);
    ASSERT_TRUE(saved.save(1030));   // 70 ms to the next frame
    // A lone number where the next record's version belongs, so the second load meets it first.
    const float unknown = 1.2f;
    SaveStream::writeF32(unknown);
    ASSERT_TRUE(saved.save(1030));

    // C requires repositioning between writing and reading the same stream.
    std::rewind(file);
    ScreenOverlay loaded;
    // The remaining 70 ms carry over to the new clock, making frame 2 due at 5070.
    ASSERT_TRUE(loaded.load(5000));
    EXPECT_TRUE(loaded.isVisible());
    EXPECT_EQ(loaded.corner(2).x, 640.0f);
    EXPECT_EQ(loaded.corner(1).green, float(0x68));
    EXPECT_EQ(loaded.corner(3).alpha, 128.0f);
    EXPECT_EQ(loaded.centre().alpha, 32.0f);
    EXPECT_EQ(loaded.centre().depth, 4.5f);
    EXPECT_EQ(loaded.material().lastFrame, 4);
    loaded.stepFrames(5069);
    EXPECT_EQ(loaded.material().frame, 1);
    loaded.stepFrames(5070);
    EXPECT_EQ(loaded.material().frame, 2);

    ScreenOverlay refused;
    EXPECT_FALSE(refused.load(0));
    EXPECT_FALSE(refused.isVisible()) << "nothing of the record is taken";
    std::fclose(file);
}

} // namespace
