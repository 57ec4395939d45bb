/*
 * Checks the debugging displays against fakes instead of a real screen, renderer or clock: the
 * text page, the frame figures shown on it, the list of debug shapes and the timed walk. Time is
 * handed in as milliseconds, so a second passes without waiting. Shapes go to a rasterizer that
 * only stores their lines, and the walk gets its clock and avatar as lambdas over local variables.
 * The frame counters are global, so the metrics fixture clears them before each of its tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/FrameCounters.h"
#include "render/RasterView.h"
#include "render/Rasterizer.h"
#include "tests/support/NullRasterizer.h"
#include "shell/debug/DebugDrawList.h"
#include "shell/debug/FrameMetrics.h"
#include "shell/debug/FrameRateTestProc.h"
#include "core/MonoScreen.h"
#include "core/ProcessTable.h"

namespace {

TEST(MonoScreen, ScrollsTabsAndIgnoresWritesWhileClosed)
{
    MonoScreen screen;
    screen.printf("closed");
    screen.open();
    screen.clear();
    EXPECT_EQ(screen.rowText(0), "");
    for (int i = 0; i < 26; ++i)
        screen.printf("line %d\n", i);
    EXPECT_EQ(screen.rowText(0), "line 1") << "the first line scrolled away";
    EXPECT_EQ(screen.rowText(24), "line 25");

    screen.clear();
    screen.printf("\tA");
    EXPECT_EQ(screen.character(8, 0), 'A');
    // Tab stops lie eight columns apart, and a cursor already on one moves to the next, from 8 to
    // 16.
    screen.setCursor(8, 1);
    screen.printf("\tB");
    EXPECT_EQ(screen.character(16, 1), 'B');
    EXPECT_EQ(screen.attributeAt(16, 1), 7);

    // A tab past the last column of the last row wraps and scrolls instead of writing off the page.
    screen.setCursor(75, 24);
    screen.printf("\tZ");
    EXPECT_EQ(screen.character(0, 24), 'Z');
    EXPECT_EQ(screen.row(), 24);

    // Output is bounded; over-long formats are ignored.
    screen.clear();
    screen.printf("%5000d", 1);
    EXPECT_EQ(screen.row(), 24);
    screen.clear();
    const std::string longFormat(2001, 'x');
    // The 2001 characters print here because they are an argument; the length limit applies to the
    // format itself.
    screen.printf("%s", longFormat.c_str());
    EXPECT_NE(screen.rowText(0), "");
    screen.clear();
    screen.printf(longFormat.c_str(), 0);
    EXPECT_EQ(screen.rowText(0), "");
}

class FrameMetricsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameCounters = FrameCounters{};
        metrics.reset(0);
    }
    FrameMetrics metrics;
};

TEST_F(FrameMetricsTest, PageShowsTemplateAndTheSecondsValues)
{
    metrics.setPage(1);
    metrics.showPage();
    EXPECT_EQ(metrics.screen.character(24, 4), 0xDA);
    EXPECT_EQ(metrics.screen.character(55, 19), 0xD9);
    // No second has ended yet, so the field still shows the template's placeholder.
    EXPECT_EQ(metrics.screen.rowText(12).substr(25), "               Objects: xxxxx \xB3");

    metrics.readClips = [](std::int32_t& farClip, std::int32_t& middleClip) {
        farClip = 12000;
        middleClip = 4000;
    };
    FrameMetricsReport report;
    // The callback writes into a local, so metrics must not step again once this body has
    // returned.
    metrics.metricsGump = [&](const FrameMetricsReport& r) { report = r; };
    // Fifty steps, at 0 to 980, add 5000 polygons and 102400 bytes (100 KB). One frame's 100
    // polygons fall outside the count, which leaves 4900 / 51 = 96 in whole numbers; the textures
    // give 100 / 51 = 1.
    for (std::uint32_t t = 0; t < 50; ++t) {
        frameCounters.polygons += 100;
        frameCounters.textureBytesUploaded += 2048;
        metrics.stepAt(t * 20);
    }
    metrics.stepAt(1000);   // the 51st frame ends the second
    EXPECT_EQ(report.frames, 51u);
    EXPECT_EQ(report.polygonsPerFrame, 4900u / 51u);
    EXPECT_EQ(report.textureKbPerFrame, 100u / 51u);
    EXPECT_EQ(metrics.screen.rowText(5).substr(41, 3), "51 ");
    EXPECT_EQ(metrics.screen.rowText(7).substr(49, 5), "12000");
    // The trailing blank counts: a short value has to cover its whole field, or older characters
    // would remain behind it.
    EXPECT_EQ(metrics.screen.rowText(8).substr(49, 5), "4000 ");
    EXPECT_EQ(metrics.screen.rowText(9).substr(49, 5), "96   ");
    EXPECT_EQ(metrics.reportedFrames, 51u);
    EXPECT_EQ(metrics.frames, 0u);

    metrics.hidePage();
    EXPECT_FALSE(metrics.screen.isOpen());
}

TEST_F(FrameMetricsTest, WarningsCompareAboveTheirLimits)
{
    struct Case {
        std::uint32_t polygons, meshes, memory;
        std::uint8_t polygonWarn, meshWarn, memoryWarn;
    };
    // The first case sits exactly on each limit and must stay quiet; the second is one above.
    for (const Case& c : {Case{2500, 250, 3145728, 0, 0, 0}, Case{2501, 251, 3145729, 1, 1, 1}}) {
        metrics.reset(0);
        metrics.meshCount = c.meshes;
        metrics.meshMemory = c.memory;
        metrics.stepAt(0);
        // The steps at 0 and 1000 make two frames and the warning looks at the average, hence the
        // doubling: 5002 / 2 = 2501 warns, 5000 / 2 = 2500 does not.
        frameCounters.polygons = c.polygons * 2;
        metrics.stepAt(1000);
        EXPECT_EQ(polygonWarning, c.polygonWarn) << c.polygons;
        EXPECT_EQ(meshCountWarning, c.meshWarn);
        EXPECT_EQ(meshMemoryWarning, c.memoryWarn);
    }
}

// Keeps the lines in call order, world and screen apart, so that a test can count and inspect what
// was drawn.
class LineRecorder : public NullRasterizer {
public:
    int drawLineWorld(const Vector3& a, const Vector3& b, std::uint32_t colour) override
    {
        world.push_back({a, b, colour});
        return 0;
    }
    void emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour) override { screen.push_back({a, b, colour}); }
    struct Line {
        Vector3 a, b;
        std::uint32_t colour;
    };
    std::vector<Line> world, screen;
};

TEST(DebugDrawList, AddsOnlyWhileEnabledAndDrawsShownCategories)
{
    DebugDrawList list;
    // A line added while the list is disabled is dropped for good: enabling the list afterwards
    // does not bring it back.
    list.addLine(0, 1, Vector3{}, Vector3{1, 1, 1}, 0x123456);
    EXPECT_EQ(list.head(), nullptr);

    list.setEnabled(true);
    list.addBox(0, 1, Vector3{0, 0, 0}, Vector3{1, 2, 3}, 0x00FF00);
    list.addPoint(2, 1, Vector3{5, 5, 5}, 0xFF0000);   // fast area: hidden at first
    list.addRay(1, 2, Vector3{}, Vector3{0, 0, 1}, 0xFF);
    list.addScreenLine(4, 3, 10, 20, 30, 40, 0x0000FF);
    list.addScreenPoint(4, 3, 50, 60, 0x0000FF);
    LineRecorder r;
    list.draw(r);
    ASSERT_EQ(r.world.size(), 13u) << "the box's edges and the screen line; rays and hidden categories are not drawn";
    // Index 1 is an edge of the box whichever end of the list is drawn first. The colour was given
    // without alpha and comes out opaque.
    EXPECT_EQ(r.world[1].colour, 0xFF00FF00u);
    ASSERT_EQ(r.screen.size(), 1u) << "the screen point";
    // The vertical screen coordinate travels in z, not y.
    EXPECT_FLOAT_EQ(r.screen[0].b.z, 60.0f);

    list.toggleCategory(2);
    EXPECT_TRUE(list.isCategoryOn(2));
    list.toggleCategory(0);
    EXPECT_FALSE(list.isCategoryOn(0));

    // Key 1 belongs to the box and the hidden point, so both go whatever their category; the ray,
    // the screen line and the screen point stay, 5 - 2 = 3.
    list.removeByKey(DebugDrawList::AnyCategory, 1);
    int left = 0;
    for (auto* p = list.head(); p; p = p->next)
        ++left;
    EXPECT_EQ(left, 3);
    list.setEnabled(false);
    EXPECT_EQ(list.head(), nullptr);
}

TEST(DebugDrawList, ScreenLinesLieTwentyUnitsAlongTheViewRays)
{
    // A camera at (100, 200, 30) turned about the up axis, 320 x 240 centre, focal lengths 400/300.
    RasterView view;
    view.focalX = 400.0f;
    view.focalY = 300.0f;
    view.centreX = 320.0f;
    view.centreY = 240.0f;
    Matrix34 cameraToWorld;
    cameraToWorld.setIdentity();
    cameraToWorld.rotate('Z', 0.7f);
    cameraToWorld.setTranslation(Vector3{100, 200, 30});
    cameraToWorld.invertSafe(view.worldToCamera);

    DebugDrawList list;
    list.setEnabled(true);
    list.addScreenLine(0, 1, 320, 240, 720, 540, 0x00FF00);
    LineRecorder r;
    // draw receives only the rasterizer, so the camera has to be set there first.
    r.setView(&view);
    list.draw(r);
    ASSERT_EQ(r.world.size(), 1u);
    EXPECT_EQ(r.world[0].colour, 0xFF00FF00u);
    // The centre of the screen: straight ahead along the camera's depth axis.
    // (720, 540): the ray (1, 1, -1) in camera space, 20 units out.
    const float s = 20.0f / std::sqrt(3.0f);
    // Camera space has y as depth and z up: (720 - 320) / 400 = 1 to the right and (540 - 240) /
    // 300 = 1 downwards, hence -1 in z. The 20 units are measured along the ray, not in depth, so
    // each component is 20 / sqrt(3), about 11.55.
    const Vector3 expected[2] = {cameraToWorld * Vector3{0, 20, 0}, cameraToWorld * Vector3{s, s, -s}};
    const Vector3 drawn[2] = {r.world[0].a, r.world[0].b};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(drawn[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(drawn[i].y, expected[i].y, 1e-3f) << i;
        EXPECT_NEAR(drawn[i].z, expected[i].z, 1e-3f) << i;
    }
}

TEST(FrameRateTestProc, WalksToEachTargetThenAppendsItsReport)
{
    const auto folder = std::filesystem::temp_directory_path() / ("q7-fps-" + std::to_string(::getpid()) + "/");
    std::filesystem::create_directories(folder);
    std::uint32_t now = 1000;
    bool walking = false;
    std::vector<Vector3> started;
    FrameRateTestProc::Avatar avatar{[&] { return walking; }, [&](const Vector3& t) { started.push_back(t); }};
    auto* proc = new FrameRateTestProc(avatar, folder.string(), [&] { return now; });
    // walking stays false, so each run finds the avatar at rest: five runs start a target each,
    // and the sixth has none left and ends the process.
    for (int i = 0; i < 6 && !proc->hasFlag(Process::FlagTerminated); ++i) {
        now += 500;
        proc->run();
    }
    EXPECT_EQ(started.size(), 5u);
    EXPECT_TRUE(proc->hasFlag(Process::FlagTerminated));
    std::ifstream in(folder / "pathfind.txt");
    std::stringstream text;
    text << in.rdbuf();
    // Six steps of 500 ms last 3 seconds, counted from construction at 1000; five frames in that
    // time give 5 / 3 = 1.666667.
    EXPECT_EQ(text.str(), "-------------------------\n   Average FPS: 1.666667d\nTotal Duration: 3.000000\n"
                          " Longest Pause: 0.500000\n");
    std::filesystem::remove_all(folder);
    killAllProcesses();  // the ended walk, which no scheduler reaps here
}

} // namespace
