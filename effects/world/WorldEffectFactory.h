#pragma once
// The world-effect factory: fire, smoke, lightning, splashes, auras, creature effects, the map
// change and screen overlays, each built by its number as a graph of particle descriptions and
// started in the particle system. Numbers without a case build nothing and answer null.

#include "effects/PoofParticleDesc.h"
#include "effects/world/WorldEffectParameters.h"

#include <array>
#include <cstdint>

class PoofEmitter;

// The working values prepared for every effect from the style kind (p1) and the source item.
struct WorldEffectStyle {
    int kind = 0;
    std::array<std::uint16_t, 10> particleTypes;
    int particleTypeCount = 1;
    PoofRgb styleColour;
    PoofRgb styleColourThird;
    Vector3 itemScale{1, 1, 1};
    Vector3 itemTint{1, 1, 1};
    Vector3 pulseTint{1, 1, 1};
    std::uint8_t itemTranslucency = 0;
    std::uint8_t itemTranslucencyOff = 255;

    WorldEffectStyle() { particleTypes.fill(4222); }
    // Fills the values from p1, p4 and the source item.
    void prepare(const WorldEffectParameters& block);
    // The styled random frames on a particle description.
    void applyFrames(PoofParticleDesc& p) const;
};

// Builds the effect; the block's handles are released before it answers.
PoofEmitter* createWorldEffect(int effect, int variant, WorldEffectParameters block);
