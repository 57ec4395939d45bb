/*
 * Surface::queryTexture2 answers each successful call with a new Texture2, which holds one
 * reference on the surface from its constructor until its destructor.
 */
#include "platform/gfx/Texture2.h"

#include "platform/gfx/Surface.h"
#include "platform/gfx/detail/SurfaceData.h"

namespace gfx {

Texture2::Texture2(Surface* surface) : surface_(surface)
{
    surface_->addRef();
}

Texture2::~Texture2()
{
    surface_->release();
}

Result Surface::queryTexture2(Texture2** out)
{
    if (!out)
        return kInvalidParams;
    *out = nullptr;
    if (data().kind != detail::SurfaceKind::Texture)
        return kNoInterface;
    *out = new Texture2(this);
    return kOk;
}

} // namespace gfx
