#pragma once
// Short helpers for building effect graphs: forces wrapped in references, particle descriptions
// with or without the block's source item, and the even curves the effects use.

#include "effects/PoofEmitterSpec.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleSpec.h"

#include <cmath>
#include <initializer_list>
#include <type_traits>

namespace effectbuild {

using Forces = PoofEmitterSpec::Forces;
using Attached = PoofEmitterSpec::Attached;
constexpr std::int32_t Forever = PoofParticleSpec::Forever;
constexpr std::uint16_t Carrier = PoofParticleSpec::CarrierType;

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

inline PoofParticleSpec* particle()
{
    return PoofParticleSpec::create();
}

inline PoofParticleSpec* particle(const ItemHandle& source)
{
    return PoofParticleSpec::create(source);
}

// Keys spread evenly over the lifetime.
template <typename T>
void evenCurve(PoofParticleSpec& p, PoofCurve<T>& curve, std::initializer_list<std::type_identity_t<T>> values)
{
    p.curvesOverLifetime = 1;
    for (const T& v : values)
        curve.add(0, v);
}

inline int trunc(float f)
{
    return std::isfinite(f) ? static_cast<int>(f) : 0;
}

inline PoofEmitterSpec* node(PoofParticleSpec* p, PoofEmitterSpec* birth = nullptr, PoofEmitterSpec* trail = nullptr,
                             PoofEmitterSpec* death = nullptr, const Forces& birthForces = {},
                             const Forces& tickForces = {}, const Forces& deathForces = {},
                             const Forces& carried = {}, const Attached& attached = {})
{
    return PoofEmitterSpec::create(p, birth, trail, death, birthForces, tickForces, deathForces, carried, attached);
}

} // namespace effectbuild
