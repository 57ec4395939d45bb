#pragma once
// How the camera shows a line or a choice: ten fields with their defaults.

#include "world/ItemHandle.h"

#include <cstdint>

struct CameraBlock {
    std::int32_t shotMode = 1;
    std::int32_t shotFlags = 63;
    std::int32_t angleOffset = 30;   // degrees
    std::int32_t pitch = -20;        // degrees
    float distance = 150.0f;
    float minDistance = 0.0f;
    std::int32_t shot6Angle = 60;    // degrees
    float secondDistance = 100.0f;
    ItemHandle target;
    std::int32_t textValue = 10;     // display value of an unvoiced line's text gump

    // Sets both distances and turns random distances (flag 4) off.
    void setShot(float near, float second)
    {
        distance = near;
        secondDistance = second;
        shotFlags &= ~4;
    }
    void applyMinimumDistance()
    {
        if (distance < minDistance)
            distance = minDistance;
    }
};
