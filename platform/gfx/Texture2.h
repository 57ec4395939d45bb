#pragma once
// The Direct3D 3 texture interface of a texture surface, obtained through the surface's
// queryTexture2 and bound with Device3::setTexture. It keeps its surface alive.

#include "platform/gfx/Object.h"

namespace gfx {

class Surface;

class Texture2 : public Object {
public:
    explicit Texture2(Surface* surface); // counts the surface once more
    Surface* surface() const { return surface_; }

protected:
    ~Texture2() override;

private:
    Surface* surface_;
};

} // namespace gfx
