// The world view's rasterizer by the setting: Direct3D 7 on the main window, Direct3D 6 for setting 4
// and in place of a Direct3D 7 back end that cannot start (kept asleep when it cannot start either),
// and a clean view without a rasterizer for a number that names no back end.

#include "core/window/Framework.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/win/Window.h"
#include "render/D3D6Rasterizer.h"
#include "scene/WorldView.h"

#include <gtest/gtest.h>

namespace {

TEST(RasterizerChoiceTest, SettingsTwoAndFourAndTheFallBack)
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
        WorldView view;
        EXPECT_TRUE(view.create(4, 0, 0, 640, 480, nullptr, 320, 240, 0, 32));
        auto* d3d6 = dynamic_cast<D3D6Rasterizer*>(view.rasterizer());
        ASSERT_NE(d3d6, nullptr);
        EXPECT_TRUE(d3d6->ready());
    }
    {
        // Direct3D 7 cannot record its state blocks; the Direct3D 6 back end needs none.
        gfx::failureInjection().failStateBlockEnd = 1000;
        WorldView view;
        EXPECT_TRUE(view.create(2, 0, 0, 640, 480, nullptr, 320, 240, 0, 32));
        auto* d3d6 = dynamic_cast<D3D6Rasterizer*>(view.rasterizer());
        ASSERT_NE(d3d6, nullptr);
        EXPECT_TRUE(d3d6->ready());
        gfx::failureInjection().reset();
    }
    {
        // A runtime without the newer creation function: the Direct3D 6 back end draws.
        gfx::failureInjection().failDirectDrawCreateEx = true;
        WorldView view;
        EXPECT_TRUE(view.create(2, 0, 0, 640, 480, nullptr, 320, 240, 0, 32));
        auto* d3d6 = dynamic_cast<D3D6Rasterizer*>(view.rasterizer());
        ASSERT_NE(d3d6, nullptr);
        EXPECT_TRUE(d3d6->ready());
        gfx::failureInjection().reset();
    }
    for (const int type : {2, 4}) {
        // Neither back end can start: the Direct3D 6 one stays asleep and draws once woken.
        gfx::failureInjection().failDirectDrawCreate = true;
        WorldView view;
        view.create(type, 0, 0, 640, 480, nullptr, 320, 240, 0, 32);
        auto* d3d6 = dynamic_cast<D3D6Rasterizer*>(view.rasterizer());
        ASSERT_NE(d3d6, nullptr) << type;
        EXPECT_TRUE(d3d6->asleep());
        gfx::failureInjection().reset();
        d3d6->Wake();
        EXPECT_TRUE(d3d6->ready()) << type;
    }
    // Outside 2 to 4: no rasterizer, and the frame steps draw nothing.
    for (const int type : {0, 1, 5, 7, -3}) {
        WorldView view;
        EXPECT_FALSE(view.create(type, 0, 0, 640, 480, nullptr, 320, 240, 0, 32)) << type;
        EXPECT_EQ(view.rasterizer(), nullptr);
        view.clearScreen();
        view.renderFrame();
        view.presentFrame();
        view.drawWorld();
    }
    ::mainWindow = before;
    win::destroyWindow(window);
}

} // namespace
