/*
 * Fills the movieHost hooks through which the movie player reaches the game window, the rasterizer
 * and one shared movie screen. The rasterizer is looked up at each call, so the hooks can be
 * installed before a world view exists.
 */
#include "shell/GameMovieHost.h"

#include "audio/movie/MoviePlayer.h"
#include "audio/movie/MovieScreen.h"
#include "render/Rasterizer.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/PointerState.h"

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
        // Closing always reports success; opening reports what the screen answers.
        if (!on) {
            gameMovieScreen().close();
            return true;
        }
        return gameMovieScreen().open(movieHost.window);
    };
    // No mouse-look turning while a movie plays.
    movieHost.takePointerCapture = [] {
        // The caller keeps this word and hands it to restorePointerCapture, so mouse-look that was
        // already off stays off after the movie.
        const auto word = static_cast<std::uint32_t>(pointerState.lookEnabled);
        pointerState.lookEnabled = 0;
        return word;
    };
    movieHost.restorePointerCapture = [](std::uint32_t word) { pointerState.lookEnabled = static_cast<std::int32_t>(word); };
    movieHost.presentFrame = [](const std::uint32_t* pixels, int width, int height, int left, int top) {
        gameMovieScreen().present(pixels, width, height, left, top);
    };
}
