#pragma once
// What a DirectX texture cache asks of its back end: texture surfaces made and refilled from
// bitmap frames, the mip split of the current texture detail, and the report of a failed call.

#include "platform/gfx/GfxTypes.h"

namespace gfx {
class Surface;
}
struct TextureSourceInfo;

class TextureSurfaceProvider {
public:
    virtual ~TextureSurfaceProvider() = default;
    virtual gfx::Surface* createTextureSurface(int bitmapId, int frame) = 0;
    virtual gfx::Surface* reloadTextureSurface(gfx::Surface* surface, int bitmapId, int frame) = 0;
    virtual void splitMipLevels(const TextureSourceInfo& info, int& skip, int& kept) = 0;
    // Shows message (null: the result text alone) and the call's result.
    virtual void reportFailure(const char* message, gfx::Result result) = 0;
};
