#pragma once
// One rain drop slot: the falling streak and the splash it leaves. Velocity in units per 1000
// clock units; times are clock readings. The models are owned by the weather.

#include "core/Vector3.h"

#include <cstdint>
#include <memory>

class Element;

struct RainDrop {
    Vector3 position;
    Vector3 velocity;
    float floorZ = 0.0f;
    Element* dropModel = nullptr;
    // pi/2 for a plain landing, 0 when the drop splashes (water or cover).
    float impactAngle = 0.0f;
    Element* splashModel = nullptr;
    float splashEndTime = 0.0f;
    std::int32_t dropModelType = 0;
    // Spawned while at least half the slots were wanted (heavy rain).
    bool heavy = false;
};
