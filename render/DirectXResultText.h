#pragma once
// The texts of the DirectDraw and Direct3D result codes that the DirectX back ends show.

#include "platform/gfx/GfxTypes.h"

#include <cstddef>

// Null for a code outside the table.
const char* directXResultText(gfx::Result code);
std::size_t directXResultCount();
