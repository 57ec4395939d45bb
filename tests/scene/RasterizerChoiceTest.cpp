// The world view's rasterizer by the setting: Direct3D 7 on the main window, and a clean view
// without a rasterizer when that back end cannot start.

#include "core/window/Framework.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/win/Window.h"
#include "render/D3D7Rasterizer.h"
#include "scene/WorldView.h"

#include <gtest/gtest.h>

namespace {

TEST(RasterizerChoiceTest, SettingTwoDrawsWithDirect3D7AndAFailedStartLeavesNoRasterizer)
{
    gfx::failureInjection().reset();
    win::WNDCLASSA c;
    c.lpszClassName = "ChoiceTestWindow";
    c.lpfnWndProc = win::defWindowProc;
    win::registerClass(c);
    const win::HWND window = win::createWindowEx(0, "ChoiceTestWindow", "game", win::WS_POPUP | win::WS_VISIBLE, 0,
                                                 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const win::HWND before = ::mainWindow;
    ::mainWindow = window;
    {
        WorldView view;
        EXPECT_TRUE(view.create(2, 0, 0, 640, 480, nullptr, 320, 240, 0, 32));
        auto* d3d7 = dynamic_cast<D3D7Rasterizer*>(view.rasterizer());
        ASSERT_NE(d3d7, nullptr);
        EXPECT_TRUE(d3d7->ready());
    }
    {
        gfx::failureInjection().failDirectDrawCreate = true;
        WorldView view;
        EXPECT_FALSE(view.create(2, 0, 0, 640, 480, nullptr, 320, 240, 0, 32));
        EXPECT_EQ(view.rasterizer(), nullptr);
        gfx::failureInjection().reset();
    }
    {
        WorldView view;
        EXPECT_FALSE(view.create(7, 0, 0, 640, 480, nullptr, 320, 240, 0, 32));
        EXPECT_EQ(view.rasterizer(), nullptr);
    }
    ::mainWindow = before;
    win::destroyWindow(window);
}

} // namespace
