// The game object's window: the messages it answers, the pointer kept inside the view while active,
// and the error box that gives the screen back before it shows.
#include "shell/GameApp.h"

#include <cstdarg>
#include <cstdio>

#include "Gumps/GumpDispatcher.h"
#include "audio/movie/MoviePlayer.h"
#include "core/GameState.h"
#include "core/window/Framework.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "render/Rasterizer.h"
#include "scene/MousePointer.h"
#include "scene/WorldView.h"
#include "shell/ScriptedInput.h"

void GameApp::clipPointer()
{
    const win::HWND window = getWindow();
    if (!window)
        return;
    // The world view's viewport (the screen it opened) when it has one, else 640 x 480.
    int width = 640;
    int height = 480;
    if (worldView && worldView->screenWidth() > 0 && worldView->screenHeight() > 0) {
        width = worldView->screenWidth();
        height = worldView->screenHeight();
    }
    win::RECT rect;
    win::getWindowRect(window, &rect);
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    win::clipCursor(&rect);
}

int GameApp::errorBox(win::UINT flags, const char* caption, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Only a world view that has a rasterizer holds the screen.
    if (gameApp && gameApp->worldView) {
        if (Rasterizer* rasterizer = gameApp->worldView->rasterizer())
            rasterizer->Sleep();
    }
    return win::messageBox(mainWindow, text, caption ? caption : "Tavorin:Orvalis Error!", flags);
}

int GameApp::handleMessage(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    movieMessageHook(window, message, wParam, lParam);
    if (gameMode == 1 && gumpDispatcher && gumpDispatcher->translateMessage(window, message, wParam, lParam))
        return 1;
    switch (message) {
    case win::WM_PAINT:
        win::validateWindow(window);
        return 0;
    case win::WM_CREATE:
        return 0;
    case win::WM_DESTROY:
        win::postQuitMessage(0);
        return 0;
    case win::WM_ACTIVATE:
        if (win::LOWORD(wParam) == win::WA_INACTIVE) {
            cursorRemembered_ = win::getCursorPos(&rememberedCursor_) != 0;
            win::clipCursor(nullptr);
        } else {
            if (cursorRemembered_)
                win::setCursorPos(rememberedCursor_.x, rememberedCursor_.y);
            clipPointer();
        }
        return 1;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
    case win::WM_ACTIVATEAPP:
        return 1;
    case win::WM_WINDOWPOSCHANGED:
        clipPointer();
        return 1;
    case win::WM_ENTERIDLE:
        // A dialog of the game (the device choice) waits: a test script may answer it.
        if (wParam == win::MSGF_DIALOGBOX)
            ScriptedInput::dialogWaiting(reinterpret_cast<win::HWND>(lParam));
        return 0;
    case win::WM_CAPTURECHANGED: {
        const bool hasCapture = reinterpret_cast<win::HWND>(lParam) == window;
        if (hasCapture != pointer->windowHasCapture) {
            pointer->windowHasCapture = hasCapture;
            if (pointer->visible)
                win::showCursor(hasCapture ? 0 : 1);
        }
        return 1;
    }
    default:
        return 0;
    }
}
