#pragma once
// Where an attached model's root stands under the body node it hangs on: its local position,
// orientation and scale.

#include "core/Quaternion.h"
#include "core/Vector3.h"

struct AttachmentPlacement {
    Vector3 position;
    Quaternion orientation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
};
