#include "shell/GameMovieHost.h"

#include "audio/movie/MoviePlayer.h"
#include "audio/movie/MovieScreen.h"
#include "render/Rasterizer.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"

namespace {

Rasterizer* worldRasterizer()
{
    return gameApp && gameApp->worldView ? gameApp->worldView->rasterizer() : nullptr;
}

} // namespace

MovieScreen& gameMovieScreen()
{
    static MovieScreen screen;
    return screen;
}

void installGameMovieHost(win::HWND window)
{
    movieHost.window = window;
    movieHost.sleepRasterizer = [] {
        if (Rasterizer* rasterizer = worldRasterizer())
            rasterizer->Sleep();
    };
    movieHost.wakeRasterizer = [] {
        if (Rasterizer* rasterizer = worldRasterizer())
            rasterizer->Wake();
    };
    movieHost.setMovieDisplay = [](bool on) {
        if (!on) {
            gameMovieScreen().close();
            return true;
        }
        return gameMovieScreen().open(movieHost.window);
    };
    movieHost.presentFrame = [](const std::uint32_t* pixels, int width, int height, int left, int top) {
        gameMovieScreen().present(pixels, width, height, left, top);
    };
}
