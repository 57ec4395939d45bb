#pragma once
// The layer that both DirectX back ends share on top of Rasterizer: the report of a failed
// DirectDraw or Direct3D call, the texture-surface and debug-page operations every DirectX back
// end implements, the two-stage flag, and the current DirectX rasterizer through which the
// bitmap manager and the result report reach the back end in use.

#include "platform/gfx/GfxTypes.h"
#include "render/Rasterizer.h"
#include "render/TextureSurfaceProvider.h"

#include <list>
#include <string>

class DirectDrawRasterizer : public Rasterizer, public TextureSurfaceProvider {
public:
    ~DirectDrawRasterizer() override;

    // Puts the current DirectX rasterizer to sleep and shows the code's text under
    // "DirectX Error!"; a code without a text shows nothing.
    virtual void resultText(gfx::Result code);
    virtual int mipLevelsToSkip(const TextureSourceInfo& info) = 0;
    virtual void printDebugPage() = 0;
    virtual void clearDebugPage() = 0;

    // The base selection, then a colour-keyed 1-5-5-5 bucket gets the sharp filter unless the
    // material override or the two-stage flag is on.
    void setMaterial(Material& material) override;
    void setMaterial2D(const Material& material) override;

    // Set by a back end whose device draws colour-keyed textures with a second texture stage.
    bool twoStage() const { return twoStage_; }

protected:
    DirectDrawRasterizer() = default;
    bool twoStage_ = false;

private:
    void sharpenKeyedBucket();
};

// The DirectX back end in use: set by each DirectX back end's constructor, cleared when it is
// destroyed; null when there is none.
DirectDrawRasterizer* currentDirectXRasterizer();
void setCurrentDirectXRasterizer(DirectDrawRasterizer* rasterizer);

// resultText for the current DirectX rasterizer, or without one; answers whether a box was shown.
bool showDirectXResult(gfx::Result code);

// The debug page of the current DirectX rasterizer, when there is one.
void printDirectXDebugPage();
void clearDirectXDebugPage();

// Z-buffer format enumeration: keeps in *best (a gfx::PixelFormat) the deepest format whose
// flags are exactly the Z-buffer flag; the first of equal depths stays. Always goes on.
bool deepestZBufferFormat(gfx::PixelFormat* offered, void* best);
// Device enumeration: puts "description (driver name)" at the head of *list (a
// std::list<std::string>), so the list ends up in reverse enumeration order. Always goes on.
bool addDriverToList(const gfx::Guid* guid, const char* description, const char* driverName, void* list,
                     void* monitor);
