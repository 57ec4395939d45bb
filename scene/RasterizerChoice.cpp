#include "scene/RasterizerChoice.h"

#include "core/CrashBox.h"
#include "core/LogPalette.h"
#include "core/window/Framework.h"
#include "render/GlideRasterizer.h"

namespace {

D3D7Settings direct3D7Settings;

// Sets the depth states every back end starts drawing with.
Rasterizer* startDrawing(Rasterizer* rasterizer)
{
    rasterizer->clear(255, 0xFFFF);
    rasterizer->enableDepthBuffer(2);
    rasterizer->setDepthCompare(3);
    rasterizer->setDepthWrite(true);
    return rasterizer;
}

} // namespace

void setSceneRasterizerSettings(const D3D7Settings& settings)
{
    direct3D7Settings = settings;
}

Rasterizer* createSceneRasterizer(int type, int width, int height, int depth)
{
    if (type == 3) {
        auto* glide = new GlideRasterizer;
        if (!glide->init(width, height, depth)) {
            logMessage("The Glide rasterizer cannot start; nothing is drawn\n");
            delete glide;
            return nullptr;
        }
        return startDrawing(glide);
    }
    if (type != 2) {
        logMessage("Game Rasterizer %d has no back end here; nothing is drawn\n", type);
        return nullptr;
    }
    auto* rasterizer = new D3D7Rasterizer(::mainWindow, direct3D7Settings);
    if (const win::LOGPALETTE* palette = ::frameworkPalette) {
        std::array<gfx::PaletteEntry, 256> entries{};
        const int count = palette->palNumEntries < 256 ? palette->palNumEntries : 256;
        for (int i = 0; i < count; ++i) {
            const win::PALETTEENTRY& e = palette->entries()[i];
            entries[std::size_t(i)] = {e.peRed, e.peGreen, e.peBlue, 0};
        }
        rasterizer->setGamePalette(entries);
    }
    if (!rasterizer->init(width, height, depth)) {
        // The Direct3D 6 back end that would take over does not exist yet.
        logMessage("The Direct3D 7 back end could not start and there is no Direct3D 6 back end; nothing is "
                   "drawn\n");
        delete rasterizer;
        return nullptr;
    }
    return startDrawing(rasterizer);
}
