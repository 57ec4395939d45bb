/*
 * Makes a DirectDraw object of the older generation and hands out its Direct3D 3 interface, with a
 * result code for each refusal. After the null check both functions clear the caller's pointer, so
 * a failure leaves null there.
 */
#include "platform/gfx/DirectDraw4.h"

#include "platform/gfx/Direct3D3.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/detail/GlCore.h"

namespace gfx {

Result directDrawCreate(const Guid* guid, DirectDraw** out)
{
    if (!out)
        return kInvalidParams;
    *out = nullptr;
    if (guid && !guid->isNull())
        return kInvalidDirectDrawGuid;
    if (failureInjection().failDirectDrawCreate || failureInjection().countedCreateFailure())
        return kNoDirectDrawHardware;
    std::shared_ptr<detail::GlCore> core = detail::GlCore::create();
    if (!core)
        return kNoDirectDrawHardware;
    *out = new DirectDraw4(std::move(core));
    return kOk;
}

Result DirectDraw4::queryDirect3D3(Direct3D3** out)
{
    if (!out)
        return kInvalidParams;
    *out = nullptr;
    if (failureInjection().failQueryDirect3D)
        return kUnsupported;
    // Taken for the new interface, which holds this object.
    addRef();
    *out = new Direct3D3(this);
    return kOk;
}

} // namespace gfx
