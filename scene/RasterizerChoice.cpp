#include "scene/RasterizerChoice.h"

#include "core/CrashBox.h"
#include "core/window/Framework.h"
#include "render/D3D7Rasterizer.h"

Rasterizer* createSceneRasterizer(int type, int width, int height, int depth)
{
    if (type != 2) {
        logMessage("Game Rasterizer %d has no back end here; nothing is drawn\n", type);
        return nullptr;
    }
    auto* rasterizer = new D3D7Rasterizer(::mainWindow);
    if (!rasterizer->init(width, height, depth)) {
        // The Direct3D 6 back end that would take over does not exist yet.
        logMessage("The Direct3D 7 back end could not start and there is no Direct3D 6 back end; nothing is "
                   "drawn\n");
        delete rasterizer;
        return nullptr;
    }
    rasterizer->clear(255, 0xFFFF);
    rasterizer->enableDepthBuffer(2);
    rasterizer->setDepthCompare(3);
    rasterizer->setDepthWrite(true);
    return rasterizer;
}
