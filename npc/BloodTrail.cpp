#include "npc/BloodTrail.h"

BloodTrail::BloodTrail()
{
    // Red 100, alpha 255 at both edges.
    setColour1(0xFF640000u);
    setColour2(0xFF640000u);
    setLength(4);
    setFadeAlphaIn(false);
    setFadeAlphaOut(false);
    // Blended over what lies behind it, not added to it: the ribbon stays dark.
    setTranslucent(false);
    setTexture(DefaultBitmapArgument);
}

void BloodTrail::setTexture(int bitmap)
{
    setMaterial(bitmap == DefaultBitmapArgument ? DefaultBitmap : bitmap);
}
