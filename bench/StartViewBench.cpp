// The sample world's start view with its full fast area, drawn through the Direct3D 7 back end on
// the GL device: milliseconds per frame at 640 x 480 and 1920 x 1080, split into world drawing on
// the CPU (culling, lighting, projection and bucketing) and the device (flushing the buckets,
// presenting the frame and waiting for the picture).
//
// Usage: start_view_bench [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSampleWorld.h"

#include "core/ProcessTable.h"
#include "render/Rasterizer.h"
#include "scene/WorldView.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "world/fastarea/FastArea.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::string error;
    const std::string folder = prepareSampleRuntime("q7-start-view-bench", error);
    if (folder.empty()) {
        std::fprintf(stderr, "the sample world could not be built: %s\n", error.c_str());
        return 1;
    }
    gameSettings.gameRasterizer.value = 2;
    initProcessTable();
    if (!initRuntime() || !initGame() || !gameApp || !gameApp->worldView || !gameApp->worldView->rasterizer()) {
        std::fprintf(stderr, "the game did not start\n");
        shutdownRuntime();
        return 1;
    }
    WorldView& view = *gameApp->worldView;
    Rasterizer& rasterizer = *view.rasterizer();
    // Let the fast area load every cell and build every element around the start.
    for (int i = 0; i < 200; ++i)
        updateGame();

    std::printf("start view of the sample world, %d frames each, Direct3D 7 back end on the GL device\n", frames);
    std::printf("%-11s %9s %9s %9s %7s %9s %9s\n", "screen", "world ms", "device ms", "frame ms", "fps", "elements",
                "triangles");
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        view.setScreenSize(width, height, 16);
        for (int i = 0; i < 5; ++i)
            gameApp->render();
        // Frames follow one another as in play; the device's share is what the whole run takes beyond
        // the world drawing, with one read-back at the end to wait for the last frame.
        Clock::duration world{};
        const Clock::time_point first = Clock::now();
        for (int i = 0; i < frames; ++i) {
            const Clock::time_point start = Clock::now();
            view.clearScreen();
            view.rebuildCamera();
            rasterizer.beginScene();
            view.drawWorld();
            world += Clock::now() - start;
            rasterizer.flush(15);
            rasterizer.endScene();
            view.presentFrame();
        }
        (void)rasterizer.captureScreen(false);
        const double total = ms(Clock::now() - first) / frames;
        const double w = ms(world) / frames, d = total - w;
        std::printf("%4d x %-4d %9.2f %9.2f %9.2f %7.1f %9d %9d\n", width, height, w, d, w + d, 1000.0 / (w + d),
                    view.drawCounts().drawn, view.drawCounts().triangles);
    }
    shutdownRuntime();
    std::filesystem::remove_all(folder);
    return 0;
}
