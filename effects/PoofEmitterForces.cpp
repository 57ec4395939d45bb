// PoofEmitter::applyForce: what each of the 55 force kinds does to a particle.
#include "effects/PoofEmitter.h"

#include "effects/Poof.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/detail/PoofState.h"
#include "scene/LightSource.h"
#include "scene/ScreenOverlay.h"

#include <algorithm>
#include <cmath>

using poofitems::live;
using poofitems::shown;

namespace {

// The product is taken in 64 bits because a radius such as 50000 squares to 2,500,000,000, past
// the 32-bit limit. The sign is lost, so -1 squares to 1 and a kind that gives negative radii a
// meaning has to test for them separately.
float sq(std::int32_t v)
{
    return static_cast<float>(static_cast<std::int64_t>(v) * v);
}

// Truncates toward zero, so -2.7 gives -2. Casting a NaN or an out-of-range float to int is
// undefined in C++, hence the two guards.
int ftol(float f)
{
    if (!std::isfinite(f))
        return 0;
    // 2147483520 is the largest float below 2^31. A bound of INT_MAX would round up to 2^31 as a
    // float and overflow the cast.
    return static_cast<int>(std::clamp(f, -2147483520.0f, 2147483520.0f));
}

// Yaw about z by atan2(-x, y) + pi, then pitch about -x by atan2(z, horizontal length).
Quaternion orientationFromDirection(const Vector3& d)
{
    // A direction of +x gives atan2(-1, 0) + pi = pi/2. A zero vector still yields finite angles,
    // because atan2 accepts two zeros, so callers need not test the length first.
    const float yaw = std::atan2(-d.x, d.y) + 3.14159265f;
    const float pitch = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
    return Quaternion::product(Quaternion::fromAxisAngle(Vector3(0, 0, 1), yaw),
                               Quaternion::fromAxisAngle(Vector3(-1, 0, 0), pitch));
}

// The vertical band of the whirls: above pushes down, below pushes up, inside damps.
void bandRule(Vector3& v, float z, float pz, float h, float s)
{
    // The band is h high and centred on pz. With pz 100 and h 40, v.z loses 0.05 * s per call
    // above 120 and gains it below 80. A height of 0 turns the rule off.
    if (h == 0.0f)
        return;
    if (z > pz + h * 0.5f)
        v.z -= 0.05f * s;
    else if (z < pz - h * 0.5f)
        v.z += 0.05f * s;
    else if (h != 1.0f && h > 0.0f)
        v.z -= v.z / std::log(h);
}

} // namespace

// Applies one force reference to this particle for one tick. The reference supplies the age and
// the position, its force record the kind and the parameters, and the particle description the
// curves and base values. Pull, push and whirl kinds change only velocity, while the snap kinds
// write position and move the item at once. Only the two kinds that derive a lifetime from the
// parent read the given emitter, and they do nothing when it is null.
void PoofEmitter::applyForce(PoofEmitter* given, PoofForceRef* reference)
{
    if (!reference || !reference->force)
        return;
    PoofForce& f = *reference->force;
    // Both ends of the window count: start 5 and end 10 cover six ages. The kind must be checked
    // here, before it indexes the statistics table below.
    if (reference->age < f.startTick || reference->age > f.endTick || f.kind >= PoofForceKindCount)
        return;
    PoofParticleDesc& S = *particle();
    PoofWorld& world = PoofWorld::get();
    PoofState& state = poofState();
    if (state.statistics)
        ++state.statistics->forces[f.kind];

    // This is the reference's position, not the force record's own, which the skeleton-node kinds
    // and ProximityKill use. d runs from the force to the particle, so adding a positive multiple
    // of it pushes outward. The distances are taken once and do not follow later changes to
    // position.
    const Vector3 P = reference->position;
    const Vector3 d = position - P;
    const float d2h = d.x * d.x + d.y * d.y;
    const float d2 = d2h + d.z * d.z;
    const float s = f.strength;
    const float twist = f.paramsA.z;
    // When this is off, moves, rotations and scalings still update the particle's own fields but
    // are not passed on to the item.
    const bool touch = Poof::touchItems();
    Vector3& v = velocity;
    Item* it = item.get();
    const bool itemLive = Item::isLive(it);

    // Only the age changes, so the rest of the case still runs and can set a final position before
    // the particle stops.
    auto endParticle = [&] { end(); };
    auto move = [&] {
        if (touch && itemLive)
            world.moveWithCollision(it, position, orientation);
    };
    // The jump is stored before position is overwritten, otherwise it would be zero.
    // ReduceLifespanByParent reads a parent's lastStep, so a parent carried by snapping still
    // counts as moving.
    auto snapTo = [&](const Vector3& target) {
        lastStep = target - position;
        position = target;
        move();
    };
    auto setOrientationOnItem = [&] {
        if (touch && itemLive)
            world.setOrientation(it, orientation);
    };
    auto setScaleOnItem = [&] {
        if (touch && itemLive)
            world.setScale(it, scale);
    };
    // Age and lifetime are parameters because LifespanRamp looks its curve up by the parent's age
    // instead of this particle's. On false, callers do not read the segment.
    auto segment = [&](const auto& curve, std::int32_t t, std::int32_t life, PoofCurveSegment& seg) {
        return findCurveSegment(curve.count, curve.times.data(), S.curvesOverLifetime != 0, t, life, seg);
    };
    auto lightDone = [&](bool reset) { world.invalidateAroundLight(light, reset); };
    // f.vector holds full side lengths centred on P: with P.x 100 and vector.x 40, x must lie
    // strictly between 80 and 120. There is no lower limit, so any depth below the plane counts.
    auto insideRect = [&] {
        return position.z < P.z && P.x - f.vector.x / 2 < position.x && position.x < P.x + f.vector.x / 2 &&
               P.y - f.vector.y / 2 < position.y && position.y < P.y + f.vector.y / 2;
    };
    auto insideRadius = [&] { return position.z < P.z && static_cast<float>(ftol(d2h)) < sq(f.radius); };
    // The target of the skeleton-node kinds: the node's position plus the offset, the force's own
    // position without its item; none when the shown item's model has no such node.
    auto skelTarget = [&](Vector3& target) {
        if (!shown(f.item)) {
            target = f.position;
            return true;
        }
        auto at = world.nodePosition(f.item.get(), f.boneNumber);
        // Returning false makes the caller leave orientation and scale as they were.
        if (!at)
            return false;
        target = *at + f.paramsB;
        return true;
    };

    switch (f.kind) {
    case Gravity:
        v.z -= s;
        break;
    case Thrust:
        // The strength is a fraction per tick: 0.1 multiplies the velocity by 1.1 here and by 0.9
        // under Friction, where 1 stops the particle and more than 1 reverses it.
        if (s != 0.0f)
            v *= s + 1.0f;
        break;
    case Friction:
        if (s != 0.0f)
            v *= 1.0f - s;
        break;
    case Twister: {
        // Only the horizontal distance counts, so the reach is a cylinder without top or bottom.
        // The negative test is needed because sq drops the sign.
        if (f.radius < 0 || !(d2h < sq(f.radius)))
            break;
        const float h = std::sqrt(d2h);
        float ox = 0, oy = 0, wx = d.x, wy = d.y;
        const float span = static_cast<float>(f.radius - f.innerRadius);
        // The guards keep log away from zero and negative arguments at the axis and when the inner
        // radius is not below the outer one.
        if (twist != 0.0f && d2h >= 0.001f && span > 0.0f) {
            // The offset is turned by an angle that grows as h shrinks below span, and the
            // velocity is the chord from the turned point to the present one. With h 50, span 100
            // and twist 10 the angle is 0.069 rad and the chord about 3.5 units per tick.
            const float a = std::atan2(d.y, d.x) - twist * 0.01f * std::log(h / span);
            wx = h * std::cos(a);
            wy = h * std::sin(a);
            ox = d.x - wx;
            oy = d.y - wy;
        }
        float k = 0.0f;
        if (s != 0.0f && d2h - sq(f.innerRadius) >= 0.001f && f.innerRadius != 0 && h / f.innerRadius - 1.0f > 0.0f)
            k = std::log(h / static_cast<float>(f.innerRadius) - 1.0f) * s * -0.01f;
        // The horizontal velocity is replaced, not added to, so whatever earlier forces gave x and
        // y this tick is lost. The z part is kept for bandRule.
        v.x = k * wx + ox;
        v.y = k * wy + oy;
        const float m2 = sq(f.maxSpeed);
        const float vv = v.x * v.x + v.y * v.y;
        if (vv > m2) {
            v.x *= m2 / vv;
            v.y *= m2 / vv;
        }
        bandRule(v, position.z, P.z, f.vector.z, s);
        break;
    }
    case Spherize: {
        // Unlike Twister this uses the full 3D distance, so the reach is a sphere. The twist still
        // turns only about the vertical axis.
        if (!(d2 < sq(f.radius)))
            break;
        // Near the inner shell the log arguments approach zero, so both the twist and the radial
        // term are skipped there.
        const float e = std::fabs(d2 - sq(f.innerRadius));
        const float dist = std::sqrt(d2);
        const float h = std::sqrt(d2h);
        float ox = 0, oy = 0, wx = d.x, wy = d.y;
        const float span = static_cast<float>(f.radius - f.innerRadius);
        if (twist != 0.0f && e >= 0.001f && span != 0.0f && (dist - f.innerRadius) / span > 0.0f) {
            const float a = std::atan2(d.y, d.x) + std::log((dist - f.innerRadius) / span) * twist * -0.01f;
            wx = h * std::cos(a);
            wy = h * std::sin(a);
            ox = d.x - wx;
            oy = d.y - wy;
        }
        float k = 0.0f;
        if (s != 0.0f && e >= 0.001f && f.innerRadius != 0 && dist / f.innerRadius - 1.0f > 0.0f)
            k = std::log(dist / static_cast<float>(f.innerRadius) - 1.0f) * s * -0.01f;
        // All three components are replaced. The radial factor changes sign at twice the inner
        // radius, as in Twister. For a particle within the inner shell of a larger sphere both
        // terms are zero, so it stops.
        v = Vector3(k * wx + ox, k * wy + oy, k * d.z);
        break;
    }
    case Vortex: {
        // The core is a vertical cylinder that ends particles. A negative inner radius switches it
        // off, and 0 leaves only the exact axis.
        if (f.innerRadius >= 0 && d2h <= sq(f.innerRadius)) {
            endParticle();
            break;
        }
        const float r2 = sq(f.radius);
        if (!(d2 < r2) || r2 <= 0.0f)
            break;
        float L = 0.0f;
        // Half the log of the squared ratio equals log(distance / radius) without a square root. L
        // is 0 at the edge and grows inward: radius 100 at distance 50 gives 0.693.
        if (d2 > 0.001f && (s != 0.0f || twist != 0.0f))
            L = -0.5f * std::log(d2 / r2);
        float ox = 0, oy = 0, wx = d.x, wy = d.y;
        if (twist != 0.0f && d2 > 0.001f) {
            const float a = std::atan2(d.y, d.x) + twist * 0.01f * L;
            const float h = std::sqrt(d2);
            wx = h * std::cos(a);
            wy = h * std::sin(a);
            ox = d.x - wx;
            oy = d.y - wy;
        }
        float px = 0, py = 0;
        if (s != 0.0f) {
            // Continuing that example with strength 10 and no twist, k is 0.069 and a particle 50
            // units out horizontally moves about 3.5 units inward per tick.
            const float k = L * s * 0.01f;
            px = -k * wx;
            py = -k * wy;
        }
        v.x = px + ox;
        v.y = py + oy;
        bandRule(v, position.z, P.z, f.vector.z, s);
        break;
    }
    case Bomb:
    case Repel: {
        if (f.kind == Bomb && f.bombTick != f.startTick)
            break;
        const float r2 = sq(f.radius);
        if (!(0.001f < d2 && d2 < r2))
            break;
        // The push is distance times log(radius / distance): at 50 of 100 it adds about 35. It
        // fades to zero at the edge and at the centre and peaks at about 37% of the radius.
        v += d * (-0.5f * std::log(d2 / r2));
        const float m2 = sq(f.maxSpeed);
        const float vv = v.lengthSquared();
        if (vv > m2)
            v *= std::sqrt(m2 / vv);
        break;
    }
    case Attract: {
        if (f.innerRadius >= 0 && d2 < sq(f.innerRadius)) {
            endParticle();
            break;
        }
        const float r2 = sq(f.radius);
        if (!(0.001f < d2 && d2 < r2))
            break;
        // The factor 0.005 includes the half for the squared ratio, so k is log(radius / distance)
        // * s * 0.01. The pull is added to the existing velocity, so it builds up over ticks where
        // Vortex sets it afresh.
        const float k = -std::log(d2 / r2) * s * 0.005f;
        v -= d * k;
        const float m2 = sq(f.maxSpeed);
        const float vv = v.lengthSquared();
        if (vv > m2)
            v *= m2 / vv;
        break;
    }
    case ReduceLifespanByParent:
        // Runs only at birth, so the cut is not repeated. The strength is the parent speed at
        // which nothing remains: lifetime 60, strength 20 and a parent moving 10 give 60 * (1 -
        // 100 / 400) = 45. Faster parents leave one tick.
        if (given && age == 0 && s != 0.0f) {
            const Vector3 m = given->velocity + given->lastStep;
            lifetime = std::max(1, ftol(static_cast<float>(lifetime) * (1.0f - m.lengthSquared() / (s * s))));
        }
        break;
    case LifespanRamp:
        if (given) {
            PoofCurveSegment seg;
            // The curve comes from this particle's description but is read at the parent's age, so
            // children born at different points of the parent's life get different lifetimes. The
            // jitter is drawn again on every call.
            if (segment(S.childLifespanRamp, given->age, given->lifetime, seg))
                lifetime = ftol(curveValue(S.childLifespanRamp, seg)) + ftol(Poof::randomUnit() * S.lifetimeJitter);
        }
        break;
    case InceptMeanRamp: {
        PoofCurveSegment seg;
        if (segment(S.inceptMeanRamp, age, lifetime, seg))
            trailBurst = ftol(curveValue(S.inceptMeanRamp, seg));
        break;
    }
    case AddRandomRotation: {
        // The draws are separate statements because C++ does not fix the order in which arguments
        // are evaluated. Drawing inside the call could assign the numbers to different axes.
        const float u0 = Poof::randomUnit();
        const float u1 = Poof::randomUnit();
        const float u2 = Poof::randomUnit();
        const float u3 = Poof::randomUnit();
        Quaternion r;
        r.setAxisAngle(Vector3(s * u3, s * u2, s * u1), s * u0);
        spin = Quaternion::product(spin, r);
        break;
    }
    case RandomScale: {
        // Starts from the description's scale, not the current one, so repeated ticks do not
        // compound.
        const float g = 1.0f + Poof::randomUnit() * s;
        scale = S.scale * g;
        setScaleOnItem();
        break;
    }
    case PointInDirection:
        orientation = orientationFromDirection(v);
        setOrientationOnItem();
        break;
    case ScaleBySpeed:
        // Speed 12, base scale 1 and strength 0.5 give 12 * 0.5 / 3 = 2. At rest the y scale
        // becomes 0.
        scale.y = v.length() * S.scale.y * s * 0.33333334f;
        setScaleOnItem();
        break;
    case PointAtForce:
        orientation = orientationFromDirection(P - position);
        setOrientationOnItem();
        break;
    case StretchToForce: {
        const Vector3 w = P - position;
        orientation = orientationFromDirection(w);
        if (touch && itemLive) {
            world.setOrientation(it, orientation);
            // 64 units of distance make a scale of 1, so 128 gives 2. Here scale.y changes only
            // when the item may be touched, while StretchToSkelnode updates the field either way.
            scale.y = w.length() / 64.0f;
            world.setScale(it, scale);
        }
        break;
    }
    case PointAtSkelnode:
    case StretchToSkelnode: {
        Vector3 target;
        if (!skelTarget(target))
            break;
        const Vector3 w = target - position;
        orientation = orientationFromDirection(w);
        if (f.kind == StretchToSkelnode)
            scale.y = w.length() / 64.0f;
        if (touch && itemLive) {
            world.setOrientation(it, orientation);
            if (f.kind == StretchToSkelnode)
                world.setScale(it, scale);
        }
        break;
    }
    case SnapToForce:
        snapTo(P + f.paramsB);
        break;
    case SnapToCamera:
        snapTo(world.cameraPosition());
        break;
    case SnapToItem:
        if (shown(f.item)) {
            const Vector3 at = Vector3::fromPosition(world.itemPosition(f.item.get()));
            // Each axis is truncated after the two offsets are summed: 1.6 + 1.6 gives 3, not 2.
            snapTo(at + Vector3(static_cast<float>(ftol(S.parentOffset.x + f.paramsB.x)),
                                static_cast<float>(ftol(S.parentOffset.y + f.paramsB.y)),
                                static_cast<float>(ftol(S.parentOffset.z + f.paramsB.z))));
        }
        break;
    case SnapToSkelnode:
        if (shown(f.item)) {
            if (auto at = world.nodePosition(f.item.get(), f.boneNumber)) {
                // lastStep must be taken before position changes. If the node is not found,
                // position stays and move() still runs.
                lastStep = *at + f.paramsB - position;
                position = *at + f.paramsB;
            }
        } else {
            position = f.position;
        }
        move();
        break;
    case SnapToHardpoint:
        // Attach point 0 means none. If the hardpoint cannot be found the particle stays where it
        // is.
        if (shown(f.item) && f.attachPointNumber != 0)
            if (auto at = world.hardpoint(f.item.get(), f.attachPointNumber))
                snapTo(*at);
        break;
    case SnapToTerrain:
    case SnapToWater: {
        // Clears whatever velocity the particle had gained from earlier forces, horizontal motion
        // included.
        v = Vector3();
        const std::int32_t g = f.kind == SnapToTerrain ? world.groundHeight(ftol(position.x), ftol(position.y))
                                                        : world.waterHeight(ftol(position.x), ftol(position.y));
        position.z = static_cast<float>(g) + f.paramsB.z;
        move();
        break;
    }
    case SnapToSurface:
        // Traces one tick of movement ahead, so the velocity may be cleared only afterwards;
        // otherwise the trace would have no length.
        position = world.traceMovement(position, position + v);
        v = Vector3();
        move();
        break;
    case XYPlaneBounce:
    case RadialPlaneBounce:
        if (f.kind == XYPlaneBounce ? insideRect() : insideRadius()) {
            // The strength is the share of speed kept: -10 with 0.5 becomes +5. Lifting the
            // particle onto the plane matters, because one still below it would have its velocity
            // flipped again on the next tick.
            v.z = -(s * v.z);
            position.z = P.z;
        }
        break;
    case XYPlaneKill:
        if (insideRect())
            endParticle();
        break;
    case RadialPlaneKill:
        if (insideRadius())
            age = lifetime;
        break;
    case ProximityKill:
        if (shown(f.item)) {
            f.position = Vector3::fromPosition(world.itemPosition(f.item.get()));
            // Ends the particle when it is farther from the item than the radius, not when it is
            // near. A negative radius ends it at any distance. The item's position is also stored
            // in the force record itself.
            if (f.radius < 0 || (position - f.position).lengthSquared() > sq(f.radius))
                endParticle();
        }
        break;
    case TerrainKill:
    case WaterSurfaceKill: {
        const float g = static_cast<float>(f.kind == TerrainKill ? world.groundHeight(ftol(position.x), ftol(position.y))
                                                                 : world.waterHeight(ftol(position.x), ftol(position.y)));
        // Rebuilds the previous height from the velocity, and a crossing counts in either
        // direction. With ground at 100, z 95 and v.z -10, the particle went from 105 to 95 and is
        // ended.
        const float a = position.z - v.z;
        const float b = position.z;
        if ((a < g && g < b) || (b < g && g < a)) {
            endParticle();
            // Puts the particle one step back on the side it came from: 100 + 10 = 110 in that
            // example, plus the offset.
            position.z = g - v.z + f.paramsB.z;
        }
        break;
    }
    case WaterExitKill:
    case WaterExitKillAndSnap:
    case WaterEnterKill:
    case WaterEnterKillAndSnap: {
        const float w = static_cast<float>(world.waterHeight(ftol(position.x), ftol(position.y)));
        const bool exit = f.kind == WaterExitKill || f.kind == WaterExitKillAndSnap;
        // Tests only which side of the water the particle is on, not a crossing, so one that
        // starts on the ending side is ended at the first call.
        if (exit ? w < position.z : position.z < w) {
            endParticle();
            if (f.kind == WaterExitKillAndSnap || f.kind == WaterEnterKillAndSnap)
                position.z = w + f.paramsB.z;
        }
        break;
    }
    case Damage:
        // The damage is centred on the particle, not on the force, and is repeated on each call
        // within the force's window.
        world.applyAreaDamage(f.radius, ftol(s), position, f.damageBits, f.item.get());
        break;
    case ItemScaleRamp: {
        PoofCurveSegment seg;
        if (!segment(S.itemScaleRamp, age, lifetime, seg))
            break;
        Vector3 next = curveValue(S.itemScaleRamp, seg);
        // Replaces an exact zero on each axis, since a zero scale would flatten the model along
        // it.
        for (float* c : {&next.x, &next.y, &next.z})
            if (*c == 0.0f)
                *c = 0.01f;
        // Must be compared before scale is overwritten. Unchanged values then cost no world call.
        const bool changed = !(next.x == scale.x && next.y == scale.y && next.z == scale.z);
        scale = next;
        if (touch && changed) {
            // A model hung on a bone is scaled through the node of the item that carries it, not
            // through this particle's own item.
            if (hangsOnBone())
                world.setHungNodeScale(S.attachItem.get(), attachNode, scale);
            else
                setScaleOnItem();
        }
        break;
    }
    case ItemColorRamp: {
        PoofCurveSegment seg;
        if (shown(item) && segment(S.itemColorRamp, age, lifetime, seg))
            world.setColourFactors(it, curveValue(S.itemColorRamp, seg));
        break;
    }
    case ItemTranslucencyRamp: {
        PoofCurveSegment seg;
        if (!segment(S.itemTranslucencyRamp, age, lifetime, seg))
            break;
        const int a = std::clamp(ftol(curveValue(S.itemTranslucencyRamp, seg)), 0, 255);
        if (hangsOnBone()) {
            // Hung nodes take opacity, the reverse of the curve's translucency: 64 becomes 191.
            world.setHungNodeAlpha(S.attachItem.get(), attachNode, 255 - a);
        } else if (itemLive) {
            world.setFlagWord(it, a < 2 ? it->flags() & ~Item::flagHidden : it->flags() | Item::flagHidden);
            world.setProperty(it, 32, a);
        }
        break;
    }
    case ItemSkeletalAnimation: {
        const int count = std::min<int>(S.animCount, PoofParticleDesc::MaxAnims - 1);
        for (int i = 0; i <= count; ++i)
            if (S.animStartTicks[i] == age) {
                animation = S.anims[i];
                animationBlendMs = S.animBlendMs[i];
                if (shown(item))
                    world.startAnimation(it, animation, animationBlendMs);
                break;
            }
        break;
    }
    case LightColorFlicker:
        if (light) {
            // Dims from the description's colour each time, so the flicker varies around a fixed
            // base and does not drift darker.
            const float a = std::fabs(s * Poof::randomUnit());
            light->setColour(ftol(S.lightColour.r * (1.0f - a)), ftol(S.lightColour.g * (1.0f - a)),
                             ftol(S.lightColour.b * (1.0f - a)));
            lightDone(true);
        }
        break;
    case LightRangeFlicker:
        if (light) {
            // Capping at 1 keeps the radius from going negative. A base radius of 300 and a draw
            // of 0.25 give 225.
            const float a = std::min(1.0f, std::fabs(s * Poof::randomUnit()));
            light->setRadius(static_cast<float>(ftol(S.lightRadius * (1.0f - a))));
            lightDone(true);
        }
        break;
    case LightColorRamp:
        if (light) {
            PoofCurveSegment seg;
            if (segment(S.lightColorRamp, age, lifetime, seg)) {
                const PoofRgb c = curveValue(S.lightColorRamp, seg);
                light->setColour(c.r, c.g, c.b);
            }
            lightDone(false);
        }
        break;
    case LightRangeRamp:
        if (light) {
            PoofCurveSegment seg;
            if (segment(S.lightRangeRamp, age, lifetime, seg))
                light->setRadius(curveValue(S.lightRangeRamp, seg));
            lightDone(true);
        }
        break;
    case LightDiffRamp:
        if (light) {
            PoofCurveSegment seg;
            if (segment(S.lightDiffRamp, age, lifetime, seg))
                light->setFalloff(curveValue(S.lightDiffRamp, seg));
            lightDone(true);
        }
        break;
    case CameraShock:
        if (S.shockSteps > 0)
            world.startTremor(S.shockAmplitude1, S.shockAmplitude2, S.shockSteps);
        break;
    case CameraTakeScreenshot:
        world.requestScreenshot();
        break;
    case CamFilterColorRamp: {
        PoofCurveSegment seg;
        // Only overlays 1 to 7 are accepted. Any other number, or a null overlay, leaves the ramp
        // without effect.
        ScreenOverlay* o = S.overlay > 0 && S.overlay < 8 ? world.overlay(S.overlay) : nullptr;
        if (o && segment(S.camFilterColorRamp, age, lifetime, seg)) {
            const PoofRgb c = curveValue(S.camFilterColorRamp, seg);
            o->setColour(poofitems::rgb(c.r, c.g, c.b));
            o->setCentreColour(poofitems::rgb(c.r, c.g, c.b));
        }
        break;
    }
    case CamFilterTranslucencyRamp: {
        PoofCurveSegment seg;
        ScreenOverlay* o = S.overlay > 0 && S.overlay < 8 ? world.overlay(S.overlay) : nullptr;
        if (o && segment(S.camFilterTranslucencyRamp, age, lifetime, seg)) {
            const int a = ftol(curveValue(S.camFilterTranslucencyRamp, seg)) & 0xFF;
            o->setAlpha(a);
            o->setCentreAlpha(a);
        }
        break;
    }
    // These kinds pass the range check and are counted in the statistics, but change nothing on
    // the particle here.
    default: // ParentKill, ItemSpeedRamp
        break;
    }
}
