// Spell effects 1 (Stone) and 47 (Big Stone): a stone rises out of the ground in front of the
// caster (variant 2) and is thrown at the target, ending in an impact of chips (variant 3). The big
// stone is the same graph, larger and without the dust trail.
#include "effects/Poof.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "core/ScalarMath.h"

#include <cmath>

using namespace effectbuild;

namespace spelleffects {

namespace spelleffectstones {

// Builds the two phases of the stone spells from one pair of builders. Variant 2 starts a casting
// flourish and then formStone, variant 3 calls throwStone, and other variants give null. A
// StoneLook row supplies the sizes, so both spells run through the same code. The builders return
// a bare emitter, and stone and bigStone pass it to keep() with the context.
constexpr float Pi = 3.14159265358979f;
// Four equal ranges for random spin and orientation, not a rotation: its length is 12, where a
// rotation quaternion has length 1.
const Quaternion jitter6(6.0f, 6.0f, 6.0f, 6.0f);

// The values in which the two stones differ in look. The rows below fill it by position, so a
// field moved or inserted here must be moved in both rows too.
struct StoneLook {
    float discMax;       // the rising stone's start disc
    float riseFrom;      // its scale ramp
    float riseTo;
    Vector3 baseScale;   // the ground patch under it
    float pieceScale;    // the chips of the impact and the impact itself
    float stoneScale;    // the thrown stone
    bool dustTrail;
};

const StoneLook stoneLook{90, 0.2f, 1.0f, {1, 1, 1}, 1.0f, 1.0f, true};
const StoneLook bigStoneLook{120, 0.8f, 2.5f, {2, 2, 1}, 1.5f, 2.0f, false};

// 100 units in front of the caster NPC, z unchanged; sourcePoint for any other source.
Vector3 inFrontOfCaster(const SpellEffectParameters& b)
{
    Vector3 p = b.sourcePoint;
    if (auto yaw = sourceNpcYaw(b)) {
        // Half a turn is added because the offset below points against the angle. A yaw of 0 gives
        // a = Pi, so x gains 0 and y gains 100. The offsets are cut to whole units toward zero, so
        // a diagonal step of 70.7 becomes 70.
        const float a = normalizeAngle(*yaw + Pi);
        p.x += static_cast<float>(trunc(100.0f * std::sin(a)));
        p.y -= static_cast<float>(trunc(100.0f * std::cos(a)));
    }
    return p;
}

PoofEmitter* formStone(SpellEffectParameters& b, const StoneLook& look)
{
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* snap = use(force(SnapToSurface));
    PoofForceRef* fall = use(force(Gravity, 2.0f));

    PoofParticleDesc* chips = particle();
    chips->lifetime = 10;
    chips->lifetimeJitter = 2;
    chips->startShape = 2;
    chips->angleMin = 20;
    chips->angleMax = 60;
    chips->speed = 8;
    chips->speedJitter = 3;
    chips->rotates = 1;
    chips->spinJitter = jitter6;
    chips->setType(4329);
    PoofEmitterDesc* chipsNode = node(chips, nullptr, nullptr, nullptr, {}, Forces{fall});

    PoofParticleDesc* base = particle();
    base->lifetime = 15;
    base->scaleFollowsParent = 1;
    base->scale = look.baseScale;
    base->setType(4326);
    PoofEmitterDesc* baseNode = node(base);

    PoofParticleDesc* rising = particle(b.source);
    rising->essential = 1;
    rising->lifetime = 15;
    // Starts 100 above the chosen point and heads straight down, with SnapToSurface to bring it to
    // the ground. The impression of rising comes from the scale ramp, not from upward movement.
    rising->origin = inFrontOfCaster(b) + Vector3(0, 0, 100);
    rising->velocity = Vector3(0, 0, -200);
    rising->startShape = 3;
    rising->radiusMin = 50;
    // The start disc reaches from 50 to 90 for the small stone and from 50 to 120 for the big one,
    // so discMax must stay above 50.
    rising->radiusMax = look.discMax;
    rising->rotates = 1;
    rising->orientationJitter = jitter6;
    rising->setScale(look.riseFrom);
    // The first key repeats the start scale, so there is no jump, and the last key falls on the
    // lifetime of 15. The small stone grows from 0.2 to 1, the big one from 0.8 to 2.5.
    rising->itemScaleRamp.add(0, Vector3(look.riseFrom, look.riseFrom, look.riseFrom));
    rising->itemScaleRamp.add(15, Vector3(look.riseTo, look.riseTo, look.riseTo));
    rising->setType(4321);
    setSound(*rising, "Spell 0E Stone", "Spell Windup 1");
    return Poof::startEffect(
        node(rising, nullptr, chipsNode, nullptr, Forces{snap}, Forces{grow}, {}, {}, Attached{baseNode}));
}

PoofEmitter* throwStone(SpellEffectParameters& b, const Vector3& from, const StoneLook& look)
{
    // The pull aims 50 below targetPoint and supplies the sideways movement, since the thrown
    // stone starts with an upward velocity only.
    PoofForceRef* pull = use(attractAt(b.targetPoint - Vector3(0, 0, 50), 2000, 0, 2.0f, 80));
    PoofForceRef* fall = use(force(Gravity, 1.0f));
    PoofForceRef* chipFall = use(force(Gravity, 2.0f));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofParticleDesc* chip = particle();
    chip->lifetime = 10;
    chip->lifetimeJitter = 2;
    chip->origin = Vector3(0, 0, 30);
    chip->startShape = 2;
    chip->speed = 10;
    chip->speedJitter = 3;
    chip->spinJitter = jitter6;
    chip->setScale(look.pieceScale);
    chip->setType(4329);
    PoofEmitterDesc* chipNode = node(chip, nullptr, nullptr, nullptr, {}, Forces{chipFall});

    PoofParticleDesc* impact = particle();
    impact->lifetime = 12;
    impact->setType(4326);
    impact->setScale(look.pieceScale);
    impact->itemTranslucencyRamp.add(0, 0);
    impact->itemTranslucencyRamp.add(7, 255);
    setSound(*impact, "Spell 0E Stone", "Spell Strike 1");
    impact->birthCount = 15;
    PoofEmitterDesc* impactNode = node(impact, chipNode, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* companion = particle();
    companion->lifetime = 40;
    companion->setType(4326);
    PoofEmitterDesc* companionNode = node(companion);

    // Stays null for a look without dust. The trail settings further down depend on the same flag,
    // so that a trail is switched on only when there is a node for it.
    PoofEmitterDesc* dustNode = nullptr;
    if (look.dustTrail) {
        PoofParticleDesc* dust = particle();
        dust->lifetime = 7;
        dust->lifetimeJitter = 2;
        dust->scaleJitter = 0.5f;
        dust->boxExtent = Vector3(5, 5, 5);
        dust->speedJitter = 1.0f;
        dust->setType(4319);
        dustNode = node(dust);
    }

    PoofParticleDesc* thrown = particle(b.source);
    thrown->essential = 1;
    thrown->lifetime = 40;
    thrown->origin = from + Vector3(0, 0, 30);
    // Tossed up in proportion to the horizontal distance.
    thrown->velocity = Vector3(0, 0, 0.07f * (b.targetPoint - from).lengthXY());
    thrown->rotates = 1;
    thrown->orientationFromParent = 1;
    thrown->spinJitter = jitter6;
    thrown->setScale(look.stoneScale);
    thrown->slides = 1;
    thrown->itemTag = 60003;
    setLight(*thrown, 107, 150, 41, 400);
    thrown->setType(4321);
    setSound(*thrown, "Spell 0E Stone", "Spell Pitch 1");
    if (look.dustTrail) {
        thrown->trailBurst = 2;
        thrown->trailInterpolate = 1;
    }
    return Poof::startEffect(
        node(thrown, nullptr, dustNode, impactNode, {}, Forces{pull, fall}, {}, {}, Attached{companionNode}));
}

} // namespace spelleffectstones

// The small stone is thrown from sourcePoint itself, so for an NPC caster that is not the spot
// where variant 2 let it rise.
PoofEmitter* stone(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 2) {
        castingFlourish(c, SpellEffectContext::Earth, 0, false, true);
        return keep(c, formStone(b, spelleffectstones::stoneLook));
    }
    return variant == 3 ? keep(c, throwStone(b, b.sourcePoint, spelleffectstones::stoneLook)) : nullptr;
}

// Unlike the small stone, this one is thrown from the point in front of the caster, the same point
// that formStone builds on.
PoofEmitter* bigStone(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 2) {
        castingFlourish(c, SpellEffectContext::Earth, 4, false, true);
        return keep(c, formStone(b, spelleffectstones::bigStoneLook));
    }
    return variant == 3 ? keep(c, throwStone(b, spelleffectstones::inFrontOfCaster(b), spelleffectstones::bigStoneLook)) : nullptr;
}

} // namespace spelleffects
