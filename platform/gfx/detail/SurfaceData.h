#pragma once
// What the surface objects of one chain share.

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/detail/GlCore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {
class Palette;
class Surface;
}

namespace gfx::detail {

enum class SurfaceKind { Plain, Texture, Primary, ZBuffer };

struct Level {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitch = 0;
    std::vector<std::uint8_t> bytes;
    bool locked = false;
    bool lockWrites = false;
};

struct SurfaceData {
    std::shared_ptr<GlCore> core;
    SurfaceKind kind = SurfaceKind::Plain;
    PixelFormat format;
    SurfaceCaps caps;
    // Texture and plain surfaces: the mip chain. Primary: index 0 the front role, 1 the back
    // role (texels only while locked). Z-buffer: one level without texels.
    std::vector<Level> levels;
    bool hasKey = false;
    ColorKey key;
    Palette* palette = nullptr;        // counted
    bool lost = false;

    GLuint texture = 0;                // texture chains; uploaded when dirty
    bool dirty = true;
    std::uint32_t uploadedPalette = 0;
    GLuint colour[2] = {};             // primary: the two buffers
    int front = 0;
    GLuint depth = 0;                  // Z-buffer
    Surface* attachedZ = nullptr;      // primary back buffer: counted
    Surface* backView = nullptr;       // primary: the back buffer object, not counted

    ~SurfaceData();
    GLuint backColour() const { return colour[1 - front]; }
    // Brings the GPU copy of a texture chain up to date; answers the GL texture.
    GLuint upload();
    // Texels lost: content zeroed until reloaded.
    void markLost();
};

} // namespace gfx::detail
