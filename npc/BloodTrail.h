#pragma once
// The dark red ribbon along the edge of a bloodied weapon: a motion trail between the weapon
// model's "BLOOD_TRAIL_1" and "BLOOD_TRAIL_2" nodes, four samples long, without alpha fades, drawn
// with bitmap 4942 unless another is set, blended rather than added to what lies behind it.

#include "effects/MotionTrail.h"

class BloodTrail : public MotionTrail {
public:
    static constexpr int DefaultBitmap = 4942;

    BloodTrail();
    // DefaultBitmapArgument (-2) takes DefaultBitmap; anything else as the motion trail sets it.
    void setTexture(int bitmap);

protected:
    RegistryName markerName(int which) const override { return which == 0 ? RegistryName("BLOOD_TRAIL_1") : RegistryName("BLOOD_TRAIL_2"); }
};
