#include "shell/GameApp.h"

#include <algorithm>

#include "core/ProcessTable.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "shell/GameSettings.h"
#include "shell/GameState.h"
#include "shell/GameTick.h"

GameApp* gameApp = nullptr;

GameApp::GameApp()
{
    new GameTick;
    gameMode = 3;
}

GameApp::~GameApp()
{
    if (gameTick)
        gameTick->fail();
    gameMode = 0;
    if (gameApp == this)
        gameApp = nullptr;
}

bool GameApp::init(int startMap, const float* position, float /*yaw*/)
{
    gameApp = this;
    currentMap = startMap;
    if (position)
        std::copy(position, position + 3, startPosition);

    style = (style & ~(win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME)) | win::WS_POPUP;
    width = std::max(gameSettings.gameScreenWidth.value, 640);
    height = std::max(gameSettings.gameScreenHeight.value, 480);
    if (!create("Tavorin", 0, nullptr, nullptr, 0x02, 2))
        return false;

    gameMode = 1;
    clipPointer();
    return true;
}

void GameApp::startWorld()
{
}

void GameApp::tick(std::uint32_t /*elapsed*/)
{
    if (gameMode != 1 || quitRequested)
        return;
}

void GameApp::render()
{
}

void GameApp::clipPointer()
{
    const win::HWND window = getWindow();
    if (!window)
        return;
    win::RECT rect;
    win::getWindowRect(window, &rect);
    win::clipCursor(&rect);
}

int GameApp::handleMessage(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM /*lParam*/)
{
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
    default:
        return 0;
    }
}

void GameApp::onDestroy()
{
    win::clipCursor(nullptr);
    gameMode = 2;
    // Every process goes with the game, the game tick among them.
    if (gameTick)
        gameTick->fail();
    killAllProcesses();
    initProcessTable();
    currentMap = -1;
    if (gameApp == this)
        gameApp = nullptr;
}
