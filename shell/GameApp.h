#pragma once
// The one game application object: the full-screen game window and the owner of the game's view
// objects and of the game tick. For now it opens its window, runs its tick and releases the game
// when its window is destroyed; the world view, camera and clock come with their subsystems.

#include <cstdint>

#include "core/window/KRVWindow.h"

class GameApp : public KRVWindow {
public:
    GameApp();
    ~GameApp() override;

    // Sets the game up on its window; false when the start map cannot be had.
    bool init(int startMap, const float* startPosition, float yaw);
    // Starts the world after init.
    void startWorld();
    // The per-tick work; elapsed is in real milliseconds (0 while the world is frozen).
    void tick(std::uint32_t elapsed);
    // Draws one frame.
    void render();

    int handleMessage(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void onDestroy() override;

    // Confines the system cursor to the window while the game has it.
    void clipPointer();

    float startPosition[3] = {0.0f, 0.0f, 0.0f};
    int currentMap = -1;

private:
    bool cursorRemembered_ = false;
    win::POINT rememberedCursor_;
};

// The one game object; set by init, cleared by onDestroy.
extern GameApp* gameApp;
