#pragma once
// One item or character riding a moving support, with what a move needs to put it back.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <cstdint>

struct SupportRider {
    ItemHandle item;
    Vector3 start;                 // position at the start of a move; after capture, the offset
    Quaternion spareOrientation;   // kept and saved
    float relativeHeading = 0.0f;
    float secondHeading = 0.0f;
    std::int32_t pending = 0;      // adds and removes asked for while a move runs
    Vector3 savedPosition;         // the model's position (a character's previous position)
    Quaternion savedOrientation;   // the model's orientation (a vehicle: relative to it)
    Vector3 spareVector;           // kept and saved (a vehicle: the offset in its frame)
};
