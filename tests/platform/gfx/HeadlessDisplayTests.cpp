// A headless display given a size through Q7_HEADLESS_DISPLAY: the display and its mode list take
// that size; a malformed or out-of-range size leaves the driver's own.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/DisplayModes.h"
#include "platform/win/Window.h"
#include "platform/win/detail/WindowSystem.h"

namespace {

struct DisplayVariable {
    ~DisplayVariable() { unsetenv("Q7_HEADLESS_DISPLAY"); }
};

TEST(HeadlessDisplay, AGivenSizeIsTheDisplaysAndOneOfItsModes)
{
    if (!win::detail::sdlVideoReady() || win::detail::sdlHasDesktop())
        GTEST_SKIP() << "a desktop display keeps its own size";
    DisplayVariable reset;
    unsetenv("Q7_HEADLESS_DISPLAY");
    const win::SIZE own = win::getDisplaySize();
    std::vector<gfx::DisplayModeDesc> plain;
    ASSERT_TRUE(gfx::listDisplayModes(plain));
    struct Case {
        const char* given;
        bool taken;
        win::SIZE expected;
    };
    const Case cases[] = {
        {"1920x1080", true, {1920, 1080}}, {"640x480", true, {640, 480}}, {"8192x8192", true, {8192, 8192}},
        {"", false, own},                  {"1920", false, own},          {"1920x1080px", false, own},
        {"639x480", false, own},           {"8193x1080", false, own},     {"-1920x1080", false, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        setenv("Q7_HEADLESS_DISPLAY", c.given, 1);
        const win::SIZE display = win::getDisplaySize();
        EXPECT_EQ(display.cx, c.expected.cx);
        EXPECT_EQ(display.cy, c.expected.cy);
        EXPECT_EQ(win::getSystemMetrics(win::SM_CXSCREEN), c.expected.cx);
        EXPECT_EQ(win::getSystemMetrics(win::SM_CYSCREEN), c.expected.cy);
        // A size taken is one more mode, in a pixel format of its own; the driver's modes stay.
        std::vector<gfx::DisplayModeDesc> modes;
        ASSERT_TRUE(gfx::listDisplayModes(modes));
        ASSERT_EQ(modes.size(), plain.size() + (c.taken ? 1 : 0));
        if (!c.taken)
            continue;
        const gfx::DisplayModeDesc& added = modes.back();
        EXPECT_EQ(added.width, c.expected.cx);
        EXPECT_EQ(added.height, c.expected.cy);
        EXPECT_GT(added.bitsPerPixel, 8);
        EXPECT_EQ(added.format.bitCount, static_cast<std::uint32_t>(added.bitsPerPixel));
        EXPECT_NE(added.format.redMask | added.format.greenMask | added.format.blueMask, 0u);
    }
}

} // namespace
