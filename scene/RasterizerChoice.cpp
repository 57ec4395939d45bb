#include "scene/RasterizerChoice.h"

#include "core/CrashBox.h"
#include "core/LogPalette.h"
#include "core/window/Framework.h"
#include "render/D3D6Rasterizer.h"
#include "render/GlideRasterizer.h"
#include "scene/BitmapManager.h"

namespace {

D3D7Settings direct3D7Settings;

// Sets the depth states every back end starts drawing with.
Rasterizer* startDrawing(Rasterizer* rasterizer)
{
    rasterizer->setBitmapSource(currentBitmapManager);
    rasterizer->clear(255, 0xFFFF);
    rasterizer->enableDepthBuffer(2);
    rasterizer->setDepthCompare(3);
    rasterizer->setDepthWrite(true);
    return rasterizer;
}

// Gives a DirectX back end the framework's palette, when there is one, and the bitmap manager's
// bitmaps for its textures.
D3D7Rasterizer* prepareDirectX(D3D7Rasterizer* rasterizer)
{
    rasterizer->setTextureBitmaps(currentBitmapManager);
    if (const win::LOGPALETTE* palette = ::frameworkPalette) {
        std::array<gfx::PaletteEntry, 256> entries{};
        const int count = palette->palNumEntries < 256 ? palette->palNumEntries : 256;
        for (int i = 0; i < count; ++i) {
            const win::PALETTEENTRY& e = palette->entries()[i];
            entries[std::size_t(i)] = {e.peRed, e.peGreen, e.peBlue, 0};
        }
        rasterizer->setGamePalette(entries);
    }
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
        glide->setTextureSource(currentBitmapManager);
        if (!glide->init(width, height, depth)) {
            logMessage("The Glide rasterizer cannot start; nothing is drawn\n");
            delete glide;
            return nullptr;
        }
        return startDrawing(glide);
    }
    if (type < 2 || type > 4) {
        logMessage("Game Rasterizer %d is not a rasterizer (2 to 4); nothing is drawn\n", type);
        return nullptr;
    }
    if (type == 2) {
        auto* rasterizer = prepareDirectX(new D3D7Rasterizer(::mainWindow, direct3D7Settings));
        if (rasterizer->init(width, height, depth))
            return startDrawing(rasterizer);
        logMessage("The Direct3D 7 back end could not start; the Direct3D 6 back end takes over\n");
        delete rasterizer;
    }
    auto* rasterizer = prepareDirectX(new D3D6Rasterizer(::mainWindow, direct3D7Settings));
    // A failed start reported itself and left the back end asleep: it stays, and draws once the
    // game window gets the focus back and wakes it.
    if (!rasterizer->init(width, height, depth))
        logMessage("The Direct3D 6 back end could not start; it draws once woken\n");
    return startDrawing(rasterizer);
}
