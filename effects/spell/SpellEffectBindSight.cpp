// Spell effects 17 (Charm), 18 (Ethereal Sight), 19 (Day) and 20 (Freeze).
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"

#include <cmath>

using namespace effectbuild;
using poofitems::live;
using poofitems::shown;

namespace spelleffects {

namespace spelleffectbindsight {

// Builds trees of particle descriptions and forces for four spells and starts them as Poof
// emitters. The entry functions at the bottom choose a builder, two of them by variant number, and
// hand the started root emitter to keep together with the context. In a node call the second,
// third and fourth arguments are the children for birth, trail and death, so one particle's end
// can launch the next stage. Keys added to a ramp are paired with a force of the same kind on that
// node. Some casts also write flourish settings into the context, which are drawn after the
// builder has run.
constexpr std::uint16_t CharmGlowMesh = 2779;
constexpr std::uint16_t SightGlowMesh = 3583;

// The head glow of Charm and of Ethereal Sight's caster glow: lasting until stopped, with motes and a
// tint of the glowing item that fades in with it and out after it.
struct HeadGlowLook {
    // Points at a handle inside the caller's parameters, so a look must not outlive the call that
    // built it. Charm aims it at the target, the sight glow at the source.
    ItemHandle* glowing;
    Vector3 tint;
    float moteScale;
    float moteJitter;
    std::uint16_t moteType;
    std::uint16_t mesh;
    const char* sound;
    // When set, the strike sound starts with the tint-in step; otherwise that step stays silent.
    bool tintInSounds;
    // Chooses whether the closing glow hangs on the same head mesh as the lasting one or is a bare
    // carrier whose sound is unattached.
    bool endGlowHung;
    // Selects between a keyed and an unattached sound for the lasting glow; exactly one of the two
    // flags is set.
    bool keyed;
};

// Works leaves first, because a node needs its children ready. The lasting glow starts the tint-in
// at birth and sheds motes as its trail; its death starts the closing glow, whose own birth starts
// the tint-out. The item therefore gets its colour back through the death chain, not by a separate
// call.
PoofEmitter* headGlow(SpellEffectParameters& b, SpellEffectContext& c, const HeadGlowLook& look)
{
    PoofForceRef* swirl = use(healTwister());
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));
    const ItemHandle& glowing = *look.glowing;
    const std::int32_t head = PoofSpellSounds::boneNamed("HEAD");

    PoofParticleDesc* tintOut = stillDriver(glowing, 15, b.targetPoint);
    // Starts at the tint where the tint-in ends and returns to (1, 1, 1), the neutral colour, so
    // the two steps join without a jump. Change both ramps together.
    tintOut->itemColorRamp.add(0, look.tint);
    tintOut->itemColorRamp.add(15, Vector3(1, 1, 1));
    PoofEmitterDesc* tintOutNode = node(tintOut, nullptr, nullptr, nullptr, {}, Forces{tintRamp});

    PoofParticleDesc* tintIn = stillDriver(glowing, 15, b.targetPoint);
    tintIn->itemColorRamp.add(0, Vector3(1, 1, 1));
    tintIn->itemColorRamp.add(15, look.tint);
    if (look.tintInSounds) {
        setSound(*tintIn, look.sound, "Spell Strike 1");
        tintIn->soundUnattached = 1;
    }
    PoofEmitterDesc* tintInNode = node(tintIn, nullptr, nullptr, nullptr, {}, Forces{tintRamp});

    PoofParticleDesc* mote = particle();
    mote->lifetime = 15;
    mote->setScale(look.moteScale);
    mote->scaleJitter = look.moteJitter;
    mote->startShape = 3;
    // Equal minimum and maximum put the motes at exactly 10 from the centre, with no spread in
    // distance.
    mote->radiusMin = 10;
    mote->radiusMax = 10;
    mote->speedJitter = 5;
    mote->setType(look.moteType);
    PoofEmitterDesc* moteNode = node(mote, nullptr, nullptr, nullptr, {}, Forces{swirl});

    PoofParticleDesc* endGlow = particle();
    endGlow->lifetime = 10;
    endGlow->setScale(0.5f);
    endGlow->setType(Carrier);
    // Mirrors the lasting glow's ramp: that one goes from 255 (unseen) to 1 (shown), this one from
    // 1 back to 255. The last key equals the lifetime of 10, so the fade is complete when the
    // particle dies.
    endGlow->itemTranslucencyRamp.add(0, 1);
    endGlow->itemTranslucencyRamp.add(10, 255);
    if (look.endGlowHung) {
        endGlow->attachItem = glowing;
        endGlow->attachMesh = look.mesh;
        endGlow->attachBone = head;
    } else {
        endGlow->soundUnattached = 1;
    }
    setSound(*endGlow, look.sound, "Spell Fizzle 1");
    PoofEmitterDesc* endGlowNode = node(endGlow, tintOutNode, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* glow = particle(b.source);
    // Has no end of its own. The closing glow and the tint-out wait until the emitter is stopped.
    glow->lifetime = Forever;
    glow->setScale(0.7f);
    glow->setType(Carrier);
    // Motes come in bursts of two, with the trail on for one tick and off for four, which gives a
    // pulse every five ticks instead of a steady stream.
    glow->trailBurst = 2;
    glow->trailOnTicks = 1;
    glow->trailOffTicks = 4;
    glow->itemTranslucencyRamp.add(0, 255);
    glow->itemTranslucencyRamp.add(10, 1);
    glow->attachItem = glowing;
    glow->attachMesh = look.mesh;
    glow->attachBone = head;
    setSound(*glow, look.sound, "Spell FX 1");
    if (look.keyed)
        glow->soundKeyed = 1;
    else
        glow->soundUnattached = 1;
    return keep(c, Poof::startEffect(node(glow, tintInNode, moteNode, endGlowNode, {}, Forces{fade}, {},
                                          Forces{swirl})));
}

PoofForceRef* proximityKill(const SpellEffectParameters& b)
{
    PoofForce* kill = force(ProximityKill);
    kill->item = b.source;
    // The distance comes from the second spell parameter plus a margin of 100, so a parameter of
    // 200 gives a radius of 300, measured around the caster.
    kill->radius = b.p[1] + 100;
    return use(kill);
}

// Serves as the death child of both watching emitters. It takes the target from shown (1) to
// unseen (255) in 10 ticks, which undoes the reveal when the watch ends. The caller passes in its
// fade force so that the ramp is driven.
PoofEmitterDesc* sightFadeOut(const SpellEffectParameters& b, PoofForceRef* fade)
{
    PoofParticleDesc* fadeOut = stillDriver(b.target, 10, b.sourcePoint);
    fadeOut->relativeToParent = 0;
    fadeOut->itemTranslucencyRamp.add(0, 1);
    fadeOut->itemTranslucencyRamp.add(10, 255);
    return node(fadeOut, nullptr, nullptr, nullptr, {}, Forces{fade});
}

// Fades in over ticks 0 to 10, holds to 20 and is gone at 30, the lifetime of the outline that
// uses it. The starting transparency of 255 matches the first key, so nothing flashes before the
// ramp takes hold. The caller must still put a translucency force on the node.
void revealRamp(PoofParticleDesc& p)
{
    p.transparency = 255;
    p.itemTranslucencyRamp.add(0, 255);
    p.itemTranslucencyRamp.add(10, 1);
    p.itemTranslucencyRamp.add(20, 1);
    p.itemTranslucencyRamp.add(30, 255);
    p.setType(3739);
}

// Runs two things under one root: a 30-tick show that makes the target visible, started at the
// root's birth, and an endless watch that keeps the proximity force working afterwards. When the
// watch dies, the target is faded out again.
PoofEmitter* reveal(SpellEffectParameters& b, SpellEffectContext& c)
{
    const auto [radius, height] = shownSize(b.target, 5000.0f, 10.0f);
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));
    PoofForceRef* kill = proximityKill(b);

    PoofParticleDesc* sparkle = particle();
    sparkle->lifetime = 10;
    sparkle->lifetimeJitter = 2;
    sparkle->relativeToParent = 0;
    sparkle->origin = b.targetPoint;
    sparkle->scaleJitter = 0.5f;
    sparkle->startShape = 3;
    sparkle->radiusMin = 20;
    sparkle->radiusMax = 25;
    sparkle->velocity = Vector3(0, 0, 10);
    sparkle->setType(4383);
    PoofEmitterDesc* sparkleNode = node(sparkle);

    PoofParticleDesc* inner = particle();
    inner->scale = Vector3(0.35f, 0.35f, 0.55f);
    inner->orientationFollowsParent = 1;
    revealRamp(*inner);
    PoofEmitterDesc* innerNode = node(inner, nullptr, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* outline = particle();
    outline->lifetime = 30;
    outline->relativeToParent = 0;
    outline->origin = b.targetPoint;
    // Fits the shape to the target: a radius of 20 gives a scale of 0.6.
    outline->setScale(0.03f * radius);
    // Rise and turn are tied to the lifetime as well as the height: 0.03 times 30 ticks comes to
    // 0.9 of the height, and 0.00533333 times 30 to 0.16 of it. A new lifetime needs new factors
    // to keep the same travel.
    outline->velocity = Vector3(0, 0, 0.03f * height);
    outline->rotates = 1;
    outline->spin = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.00533333f * height);
    revealRamp(*outline);
    PoofEmitterDesc* outlineNode =
        node(outline, nullptr, nullptr, nullptr, {}, Forces{fade}, {}, {}, Attached{innerNode});

    const Vector3 raised = b.targetPoint + Vector3(0, 0, height / 2);
    PoofParticleDesc* shine = stillDriver(b.target, 30, raised);
    // The show and the watch carry the same id from the first spell parameter, as does the emitter
    // made by keepWatching, so they can be matched as one effect.
    shine->effectId = b.p[0];
    setLight(*shine, 0, 0, 0, 600);
    shine->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    shine->lightColorRamp.add(10, PoofRgb{181, 255, 255});
    shine->lightColorRamp.add(30, PoofRgb{0, 0, 0});
    shine->itemTranslucencyRamp.add(0, 255);
    // The last translucency key is at tick 10 while colour and light run on to 30. The target is
    // thus fully visible before the blue-green tint peaks and fades, and stays visible afterwards.
    shine->itemTranslucencyRamp.add(10, 1);
    shine->itemColorRamp.add(0, Vector3(1, 1, 1));
    shine->itemColorRamp.add(10, Vector3(1, 6, 6));
    shine->itemColorRamp.add(30, Vector3(1, 1, 1));
    PoofEmitterDesc* shineNode =
        node(shine, outlineNode, sparkleNode, nullptr, {}, Forces{tintRamp, fade, lightRamp});

    PoofParticleDesc* watch = particle(b.target);
    // An invisible carrier on the target; it exists to hold the proximity force and to start the
    // fade-out when it dies.
    watch->essential = 1;
    watch->effectId = b.p[0];
    watch->lifetime = Forever;
    watch->origin = raised;
    watch->setType(Carrier);
    return keep(c, Poof::startEffect(node(watch, shineNode, nullptr, sightFadeOut(b, fade), {}, Forces{kill})));
}

// The watch of reveal without the sparkles, outline and light, for a target that needs no new
// reveal. The carrier is tied to the caster here, though it starts at the target's point, and its
// death fades the target out in the same way.
PoofEmitter* keepWatching(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* kill = proximityKill(b);
    PoofParticleDesc* watch = particle(b.source);
    watch->essential = 1;
    watch->effectId = b.p[0];
    watch->lifetime = Forever;
    watch->origin = b.targetPoint;
    watch->setType(Carrier);
    return keep(c, Poof::startEffect(node(watch, nullptr, nullptr, sightFadeOut(b, fade), {}, Forces{kill})));
}

// The sun's point of the casting: before the caster's face and at seven tenths of its height.
Vector3 sunPoint(const SpellEffectParameters& b)
{
    Vector3 at = b.sourcePoint;
    // Without a shown caster there is no usable model or facing, so the plain source point is
    // returned.
    if (!shown(b.source))
        return at;
    const auto yaw = sourceNpcYaw(b);
    PoofWorld& world = PoofWorld::get();
    // A model without a known size counts as 0, which still leaves the 10 units of clearance in
    // front.
    const float r = world.modelRadius(b.source.get()).value_or(0.0f);
    const float h = world.modelHeight(b.source.get()).value_or(0.0f);
    // With no yaw the point is only raised, not moved forward. At yaw 0 and radius 15 the sine is
    // 0 and the cosine 1, so x stays and y drops by 25.
    if (yaw) {
        at.x += static_cast<float>(trunc(std::sin(*yaw) * (r + 10)));
        at.y -= static_cast<float>(trunc(std::cos(*yaw) * (r + 10)));
    }
    // Truncated to whole units like the forward offset: a height of 65 gives 45.5, which adds 45.
    at.z += static_cast<float>(trunc(0.7f * h));
    return at;
}

} // namespace spelleffectbindsight

// Puts the glow on the target and leaves the flourish settings in the context. The emitter lasts
// until stopped, so its owner must end it to remove the tint.
PoofEmitter* charm(SpellEffectParameters& b, SpellEffectContext& c)
{
    flourishWith(c, SpellEffectContext::Earth, 3, 14, 2, false);
    return spelleffectbindsight::headGlow(b, c,
                    {&b.target, Vector3(1.5f, 3, 1), 2.0f, 0.4f, 4319, spelleffectbindsight::CharmGlowMesh, "Spell 3E Charm", true, true, true});
}

// Variant 2 is the cast, 3 the caster's lasting glow, 5 the reveal of a target and 7 the watch
// alone. Any other number starts nothing and returns null, so callers must accept a null emitter.
PoofEmitter* etherealSight(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2: {
        // Carries the casting sound for 20 ticks; what is seen of this variant comes from the
        // flourish settings.
        PoofParticleDesc* carrier = particle();
        carrier->lifetime = 20;
        carrier->origin = b.sourcePoint;
        carrier->setType(Carrier);
        setSound(*carrier, "Spell 1A Ethereal Sight", "Spell Pitch 1");
        carrier->soundUnattached = 1;
        flourishWith(c, SpellEffectContext::Air, 1, 12, 1, true);
        return keep(c, Poof::startEffect(node(carrier)));
    }
    case 3:
        return spelleffectbindsight::headGlow(b, c, {&b.source, Vector3(2, 3, 3), 1.0f, 0.5f, 4383, spelleffectbindsight::SightGlowMesh,
                               "Spell 1A Ethereal Sight", false, false, false});
    case 5: return spelleffectbindsight::reveal(b, c);
    case 7: return spelleffectbindsight::keepWatching(b, c);
    default: return nullptr;
    }
}

// Both variants build the same lasting sun on an anchor tied to the caster, and differ in how it
// enters: 3 launches it from the caster with sparks and a flourish, 4 puts it straight overhead.
PoofEmitter* day(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant != 3 && variant != 4)
        return nullptr;
    PoofForce* snap = force(SnapToItem);
    snap->item = b.source;
    snap->paramsB = Vector3(0, 0, 800.0f);
    PoofForceRef* hold = use(snap);
    PoofForceRef* friction = use(force(Friction, 0.0005f));
    PoofForceRef* pull = use(attractAt(Vector3(), 1200, -1, 0.2f, 30));

    PoofParticleDesc* spark = particle();
    spark->lifetime = 8;
    spark->lifetimeJitter = 3;
    spark->setScale(3);
    spark->scaleJitter = 0.3f;
    spark->startShape = 2;
    spark->radiusMin = 1;
    spark->radiusMax = 1;
    spark->angleMin = 0;
    spark->angleMax = 360;
    spark->speed = 10;
    spark->speedJitter = 5;
    spark->setType(4257);
    PoofEmitterDesc* sparkNode = node(spark, nullptr, nullptr, nullptr, {}, Forces{friction});

    // Lives one tick and exists to turn each death of the burst into a spray of sparks through its
    // birth child.
    PoofParticleDesc* flash = particle();
    flash->lifetime = 1;
    flash->setType(Carrier);
    PoofEmitterDesc* flashNode = node(flash, sparkNode);

    PoofParticleDesc* burst = particle();
    burst->lifetime = 11;
    // Takes scale and velocity from the dying sun, so the burst carries on from where and how the
    // sun was moving. Its light has the same colour and range as the sun's, which avoids a step in
    // brightness.
    burst->scaleFromParent = 1;
    burst->inheritVelocity = 1;
    burst->setType(4495);
    burst->deathCount = 20;
    setLight(*burst, 241, 166, 27, 10000);
    setSound(*burst, "Spell 4F Day", "Spell Fizzle 1");
    burst->soundUnattached = 1;
    PoofEmitterDesc* burstNode = node(burst, nullptr, nullptr, flashNode, {}, Forces{pull, friction});

    PoofParticleDesc* sun = particle();
    sun->essential = 1;
    sun->lifetime = Forever;
    // Frees the sun from the anchor's frame; its path comes from the pull and friction forces, and
    // its origin is a world position.
    sun->relativeToParent = 0;
    sun->followParent = 0;
    sun->setScale(2);
    setLight(*sun, 241, 166, 27, 10000);
    setSound(*sun, "Spell 4F Day", "Spell FX 1");
    sun->soundKeyed = 1;
    // Stays null for variant 4, which leaves the sun without a birth child.
    PoofEmitterDesc* sunBirth = nullptr;
    if (variant == 3) {
        sun->origin = spelleffectbindsight::sunPoint(b);
        sun->startShape = 3;
        sun->radiusMin = 100;
        sun->radiusMax = 100;
        sun->frameAnimation = 1;
        sun->frameCount = 2;
        // Shows 4492 for the first 15 ticks and then 4254, the type variant 4 uses from the start,
        // so both variants end up with the same look.
        sun->frameTypes[0] = 4492;
        sun->frameTypes[1] = 4254;
        sun->frameTicks[0] = 15;
        sun->frameTicks[1] = 0;
        sun->birthCount = 15;
        PoofParticleDesc* carrier = particle();
        carrier->lifetime = 15;
        carrier->setType(Carrier);
        sunBirth = node(carrier, sparkNode);
        flourishWith(c, SpellEffectContext::Fire, 4, 14, 2, true);
        c.flourishShock = 10;
    } else {
        // Starts 1000 above the caster's point, skipping the climb from the hand.
        sun->origin = b.sourcePoint + Vector3(0, 0, 1000);
        sun->setType(4254);
    }
    PoofEmitterDesc* sunNode = node(sun, sunBirth, nullptr, burstNode, {}, Forces{pull, friction});

    // The root is this invisible carrier, not the sun. The sun hangs below it as an attached
    // child, so the returned emitter governs both.
    PoofParticleDesc* anchor = particle(b.source);
    anchor->essential = 1;
    anchor->lifetime = Forever;
    anchor->origin = b.sourcePoint;
    anchor->setType(Carrier);
    setSound(*anchor, "Spell 4F Day", "Spell Pitch 1");
    anchor->soundUnattached = 1;
    return keep(c, Poof::startEffect(node(anchor, nullptr, nullptr, nullptr, {}, Forces{hold}, {}, Forces{pull},
                                          Attached{sunNode})));
}

// Starts two independent trees: the ice with its tint and shards, and a chain of sounds. Both are
// timed to 80 ticks, so a change of length must be made in the ramps, the ice and the hum
// together.
PoofEmitter* freeze(SpellEffectParameters& b, SpellEffectContext& c)
{
    Vector3 icePoint = b.targetPoint;
    Item* target = b.target.get();
    // The live test comes first because the type is read through the raw pointer. If any test
    // fails, the ice stays at the plain target point instead of the centre of the bounds.
    if (live(b.target) && target->type() < 512 && shown(b.target))
        icePoint = target->getBoundsCentre();
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));

    const Vector3 flat(1, 1, 0.01f);
    PoofParticleDesc* shard = particle();
    shard->essential = 1;
    shard->lifetime = 80;
    shard->relativeToParent = 0;
    shard->origin = b.targetPoint;
    shard->startShape = 3;
    shard->radiusMin = 45;
    shard->radiusMax = 55;
    shard->rotates = 1;
    shard->orientationJitter = Quaternion(6, 0, 0, 1);
    shard->scale = flat;
    shard->transparency = 60;
    // Each shard grows out of an almost flat shape by tick 15, stands until 65 and sinks back by
    // 80, its own lifetime.
    shard->itemScaleRamp.add(0, flat);
    shard->itemScaleRamp.add(15, Vector3(1, 1, 1));
    shard->itemScaleRamp.add(65, Vector3(1, 1, 1));
    shard->itemScaleRamp.add(80, flat);
    shard->randomFrame = 1;
    shard->frameCount = 3;
    // Gives the types 5123, 5124 and 5125, one of which is picked at random per shard.
    for (int i = 0; i < 3; ++i)
        shard->frameTypes[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(5123 + i);
    PoofEmitterDesc* shardNode = node(shard, nullptr, nullptr, nullptr, {}, Forces{grow});

    PoofParticleDesc* ring = particle();
    ring->essential = 1;
    // Sheds shards for the first 30 ticks only. A shard born near the end still runs its 80 ticks,
    // so it can last until about tick 110, after the ice has gone.
    ring->lifetime = 30;
    ring->setType(Carrier);
    PoofEmitterDesc* ringNode = node(ring, nullptr, shardNode);

    PoofParticleDesc* tint = stillDriver(b.target, 0, Vector3());
    tint->itemColorRamp.add(0, Vector3(1, 1, 1));
    // Uses the same keys as the ice, 7 and 73, so the blue tint, the ice and its light come and go
    // together.
    tint->itemColorRamp.add(7, Vector3(1, 1, 4));
    tint->itemColorRamp.add(73, Vector3(1, 1, 4));
    tint->itemColorRamp.add(80, Vector3(1, 1, 1));
    PoofEmitterDesc* tintNode = node(tint, ringNode, nullptr, nullptr, {}, Forces{tintRamp});

    PoofParticleDesc* ice = particle(b.target);
    ice->essential = 1;
    ice->lifetime = 80;
    ice->origin = icePoint;
    ice->setScale(2.5f);
    ice->setType(4267);
    ice->transparency = 255;
    ice->itemTranslucencyRamp.add(0, 255);
    ice->itemTranslucencyRamp.add(7, 1);
    ice->itemTranslucencyRamp.add(73, 1);
    ice->itemTranslucencyRamp.add(80, 255);
    setLight(*ice, 181, 181, 255, 300);
    ice->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    ice->lightColorRamp.add(7, PoofRgb{181, 181, 255});
    ice->lightColorRamp.add(73, PoofRgb{181, 181, 255});
    ice->lightColorRamp.add(80, PoofRgb{0, 0, 0});
    ice->itemTag = 60002;
    // Kept aside because this emitter is the one returned, while the sound chain is started after
    // it.
    PoofEmitter* main =
        Poof::startEffect(node(ice, nullptr, nullptr, nullptr, {}, Forces{fade, lightRamp}, {}, {}, Attached{tintNode}));

    PoofParticleDesc* crack = particle();
    crack->essential = 1;
    crack->lifetime = 1;
    crack->setType(Carrier);
    setSound(*crack, "Spell 4W Freeze", "Spell Strike 1");
    PoofEmitterDesc* crackNode = node(crack);

    PoofParticleDesc* hum = particle();
    hum->essential = 1;
    hum->lifetime = 80;
    hum->setType(Carrier);
    setSound(*hum, "Spell 4W Freeze", "Spell FX 1");
    // The same crack node serves as birth and death child, so the crack is heard when the ice
    // forms and again when it breaks.
    PoofEmitterDesc* humNode = node(hum, crackNode, nullptr, crackNode);

    PoofParticleDesc* start = particle();
    start->essential = 1;
    start->lifetime = 1;
    start->origin = icePoint;
    start->setType(Carrier);
    setSound(*start, "Spell 4W Freeze", "Spell Pitch 1");
    start->soundUnattached = 1;
    // The emitter returned here is dropped, so the caller gets no handle on the sounds; they run
    // out by their own lifetimes.
    Poof::startEffect(node(start, humNode));
    flourishWith(c, SpellEffectContext::Water, 4, 14, 2, false);
    return keep(c, main);
}

} // namespace spelleffects
