#pragma once
// The DirectDraw 4 interface of a DirectDraw object of the older generation: the object that
// directDrawCreate makes answers it through queryDirectDraw4. The display, surfaces and palettes
// are the object's own; its 3D interface is Direct3D 3.

#include "platform/gfx/DirectDraw.h"

namespace gfx {

class Direct3D3;

// The imported DirectDrawCreate: a null or all-zero GUID names the display, any other answers
// kInvalidDirectDrawGuid. The object answers queryDirectDraw4, not queryDirect3D.
Result directDrawCreate(const Guid* guid, DirectDraw** out);

class DirectDraw4 : public DirectDraw {
public:
    // The Direct3D 3 interface, which keeps this object alive.
    Result queryDirect3D3(Direct3D3** out);

private:
    friend Result directDrawCreate(const Guid*, DirectDraw**);
    using DirectDraw::DirectDraw;
};

} // namespace gfx
