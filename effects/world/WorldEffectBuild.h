#pragma once
// Short helpers for building effect graphs: forces wrapped in references, particle descriptions
// with or without the block's source item, and the even curves the effects use.

#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"

#include <cmath>
#include <initializer_list>
#include <type_traits>

namespace effectbuild {

using Forces = PoofEmitterDesc::Forces;
using Attached = PoofEmitterDesc::Attached;
constexpr std::int32_t Forever = PoofParticleDesc::Forever;
constexpr std::uint16_t Carrier = PoofParticleDesc::CarrierType;

// A new force of the kind with its reference.
inline PoofForceRef* use(PoofForce* force)
{
    return PoofForceRef::create(force);
}

inline PoofForce* force(std::uint8_t kind, float strength = 0.0f)
{
    PoofForce* f = PoofForce::create(kind);
    f->strength = strength;
    return f;
}

// An Attract force pulling toward the point.
inline PoofForce* attractAt(const Vector3& at, int radius, int inner, float strength, int maxSpeed)
{
    PoofForce* f = force(Attract, strength);
    f->position = at;
    f->radius = radius;
    f->innerRadius = inner;
    f->maxSpeed = maxSpeed;
    return f;
}

inline PoofParticleDesc* particle()
{
    return PoofParticleDesc::create();
}

inline PoofParticleDesc* particle(const ItemHandle& source)
{
    return PoofParticleDesc::create(source);
}

// Keys spread evenly over the lifetime.
template <typename T>
void evenCurve(PoofParticleDesc& p, PoofCurve<T>& curve, std::initializer_list<std::type_identity_t<T>> values)
{
    p.curvesOverLifetime = 1;
    for (const T& v : values)
        curve.add(0, v);
}

inline int trunc(float f)
{
    return std::isfinite(f) ? static_cast<int>(f) : 0;
}

// The overlay material: bitmap, alpha 255, then first, last and current frame, rate, mode, state.
inline void overlayOf(PoofParticleDesc& p, int overlay, int bitmap, std::initializer_list<int> bytes, PoofRgb colour,
               bool copied = true)
{
    p.overlay = overlay;
    Material& m = p.overlayMaterial;
    m.bitmapId = static_cast<std::uint16_t>(bitmap);
    m.baseAlpha = m.alpha = 255;
    const int* b = bytes.begin();
    m.firstFrame = static_cast<std::uint8_t>(b[0]);
    m.lastFrame = static_cast<std::uint8_t>(b[1]);
    m.frame = static_cast<std::uint8_t>(b[2]);
    m.framesPerSecond = static_cast<std::uint8_t>(b[3]);
    m.animationMode = static_cast<std::uint8_t>(b[4]);
    m.animationState = static_cast<std::uint8_t>(b[5]);
    p.overlayOption = 1;
    p.overlayColour = colour;
    if (copied)
        p.overlayCentreColour = colour;
    p.setType(Carrier);
}

// Two frames shown in turn: the first for ticks, then the second for good.
inline void twoFrames(PoofParticleDesc& p, std::uint16_t first, std::uint16_t second, int ticks)
{
    p.frameAnimation = 1;
    p.frameCount = 2;
    p.frameTypes[0] = first;
    p.frameTypes[1] = second;
    p.frameTicks[0] = ticks;
    p.frameTicks[1] = 0;
}

inline PoofEmitterDesc* node(PoofParticleDesc* p, PoofEmitterDesc* birth = nullptr, PoofEmitterDesc* trail = nullptr,
                             PoofEmitterDesc* death = nullptr, const Forces& birthForces = {},
                             const Forces& tickForces = {}, const Forces& deathForces = {},
                             const Forces& carried = {}, const Attached& attached = {})
{
    return PoofEmitterDesc::create(p, birth, trail, death, birthForces, tickForces, deathForces, carried, attached);
}

} // namespace effectbuild
