#pragma once
// The light family's two fixed tables: the light type table and the point light a burning item of
// a type carries.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/LightSource.h"
#include "usecode/ItemLights.h"
#include "usecode/LightSources.h"

#include <cstdint>

// The type's row; item flags pick the burn time of the timed lamps (flag 0x20000).
LightTypeInfo lightTypeRow(int type, std::uint32_t itemFlags, bool poofFlames);

struct PointLight {
    LightSource::Params params;
    Vector3 offset;   // from the item's world position, already turned for 861
    ItemLights::Flicker flicker;
};

// The type's point light at the intensity; false for a type without one.
bool pointLightRow(int type, float intensity, const Quaternion& orientation, PointLight& out);
