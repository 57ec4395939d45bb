// Spell effects 5 (Create Reagents), 6 (Telekinesis), 7 (Light) and 8 (Light Heal).
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

using namespace effectbuild;
using poofitems::shown;

namespace spelleffects {

namespace spelleffectlight {

const Quaternion jitter6(6.0f, 6.0f, 6.0f, 6.0f);
constexpr std::uint16_t LightHealGlowMesh = 2882;

// The item's model height while it is shown; none otherwise.
std::optional<float> shownHeight(const ItemHandle& item)
{
    return shown(item) ? PoofWorld::get().modelHeight(item.get()) : std::nullopt;
}

// The point raised by half the item's model height while it is shown.
Vector3 raisedByHalfHeight(Vector3 at, const ItemHandle& item)
{
    if (auto h = shownHeight(item))
        at.z += *h * 0.5f;
    return at;
}

// The sparks the lights of effect 7 share: their sparkles and their trail.
struct LightSparks {
    PoofForceRef* friction;
    PoofForceRef* pull;      // G: toward the anchor
    PoofForceRef* closePull; // K: the light's own short pull on its sparks
    PoofEmitterDesc* sparkles;
    PoofEmitterDesc* trail;
};

// Every call creates new forces and nodes. An anchor and its light must therefore be given the
// same set, or the light would not share the anchor's pull.
LightSparks lightSparks()
{
    // The forces are made before the nodes because the nodes take references to them: friction
    // goes to the sparkles, the short pull to the trail.
    LightSparks s{};
    s.friction = use(force(Friction, 0.05f));
    s.pull = use(attractAt(Vector3(), 2000, -1, 0.6f, 30));
    s.closePull = use(attractAt(Vector3(), 50, -1, 5.0f, 20));

    PoofParticleDesc* sparkle = particle();
    sparkle->lifetime = 8;
    sparkle->lifetimeJitter = 3;
    sparkle->scaleJitter = 0.5f;
    sparkle->startShape = 2;
    sparkle->radiusMin = 1;
    sparkle->radiusMax = 1;
    sparkle->angleMin = 0;
    sparkle->angleMax = 360;
    sparkle->speed = 10;
    sparkle->speedJitter = 5;
    sparkle->setType(4257);
    s.sparkles = node(sparkle, nullptr, nullptr, nullptr, {}, Forces{s.friction});

    PoofParticleDesc* spark = particle();
    spark->lifetime = 15;
    spark->lifetimeJitter = 3;
    spark->scaleJitter = 0.5f;
    spark->boxExtent = Vector3(15, 15, 15);
    spark->speedJitter = 5;
    spark->inheritVelocity = 1;
    spark->setType(4257);
    s.trail = node(spark, nullptr, nullptr, nullptr, {}, Forces{s.closePull});
    return s;
}

// The anchor 160 units above the source that the light is drawn to.
PoofEmitterDesc* lightAnchor(SpellEffectParameters& b, const LightSparks& s, int lifetime,
                             const Attached& attached = {})
{
    // The snap force ties the anchor to the source item and carries the 160 units in its
    // parameters. The origin below is the plain source point, without that height.
    PoofForce* snap = force(SnapToItem);
    snap->item = b.source;
    snap->paramsB = Vector3(0, 0, 160.0f);
    PoofParticleDesc* anchor = particle(b.source);
    anchor->essential = 1;
    anchor->lifetime = lifetime;
    anchor->origin = b.sourcePoint;
    anchor->setType(Carrier);
    setSound(*anchor, "Spell 1F Light", "Spell Pitch 1");
    return node(anchor, nullptr, nullptr, nullptr, {}, Forces{use(snap)}, {}, Forces{s.pull}, attached);
}

// Holds what the short and the lasting light have in common. Lifetime, origin and item type are
// left to the caller. Clearing the two parent flags matters for the lasting light, which is
// attached to the anchor but starts at the target point.
void lightGlow(PoofParticleDesc& p)
{
    p.essential = 1;
    p.relativeToParent = 0;
    p.followParent = 0;
    p.setScale(0.5f);
    setLight(p, 241, 166, 27, 800);
    setSound(p, "Spell 1F Light", "Spell FX 1");
    p.soundKeyed = 1;
}

// The anchor is an effect of its own, started first and not kept; the light is the main emitter.
// Both last 15 ticks, so a change to one lifetime should be matched in the other.
PoofEmitter* shortLight(SpellEffectParameters& b, SpellEffectContext& c)
{
    const LightSparks s = lightSparks();
    Poof::startEffect(lightAnchor(b, s, 15));

    PoofParticleDesc* light = particle(b.source);
    lightGlow(*light);
    light->lifetime = 15;
    light->origin = raisedByHalfHeight(b.sourcePoint, b.source);
    light->startShape = 3;
    light->radiusMin = 50;
    light->radiusMax = 50;
    light->setType(4492);
    // These are the 15 sparkles set off when the light is born, while the trail node supplies the
    // sparks behind it.
    light->birthCount = 15;
    light->trailOnTicks = 1;
    light->trailOffTicks = 2;
    return keep(c, Poof::startEffect(node(light, s.sparkles, s.trail, nullptr, {}, Forces{s.pull, s.friction}, {},
                                          Forces{s.closePull})));
}

// The nodes are built from the inside out, since a node takes pointers to its children. The anchor
// holds the light; when the light dies a burst follows, which starts the fizzle sound at birth and
// 20 flashes at its death. The anchor is the main emitter, and the light hangs on it as an
// attached child.
PoofEmitter* lastingLight(SpellEffectParameters& b, SpellEffectContext& c)
{
    const LightSparks s = lightSparks();

    PoofParticleDesc* flash = particle();
    flash->lifetime = 1;
    flash->setType(Carrier);
    PoofEmitterDesc* flashNode = node(flash, s.sparkles);

    // The sound's carrier inherits the burst's velocity and is given the same pull and friction,
    // so that it moves on in the same way instead of staying behind.
    PoofParticleDesc* fizzle = particle();
    fizzle->lifetime = 30;
    fizzle->inheritVelocity = 1;
    fizzle->setType(Carrier);
    setSound(*fizzle, "Spell 1F Light", "Spell Fizzle 1");
    PoofEmitterDesc* fizzleNode = node(fizzle, nullptr, nullptr, nullptr, {}, Forces{s.pull, s.friction});

    PoofParticleDesc* burst = particle();
    burst->lifetime = 11;
    // The burst takes its scale from the light, so it follows any change made in lightGlow.
    burst->scaleFromParent = 1;
    burst->inheritVelocity = 1;
    burst->setType(4495);
    burst->deathCount = 20;
    setLight(*burst, 241, 166, 27, 800);
    PoofEmitterDesc* burstNode =
        node(burst, fizzleNode, nullptr, flashNode, {}, Forces{s.pull, s.friction}, {}, Forces{s.closePull});

    // Neither this light nor its anchor has a lifetime that runs out, so the burst waits until the
    // light is ended some other way. A parameter word of 1500 gives a starting speed of 1.5 along
    // its axis.
    PoofParticleDesc* light = particle();
    lightGlow(*light);
    light->lifetime = Forever;
    light->origin = b.targetPoint;
    // The parameter words are thousandths of a unit a tick.
    light->velocity = Vector3(static_cast<float>(b.p[0]), static_cast<float>(b.p[1]), static_cast<float>(b.p[2])) *
                      0.001f;
    light->setType(4254);
    PoofEmitterDesc* lightNode =
        node(light, nullptr, s.trail, burstNode, {}, Forces{s.pull, s.friction}, {}, Forces{s.closePull});

    return keep(c, Poof::startEffect(lightAnchor(b, s, Forever, Attached{lightNode})));
}

} // namespace spelleffectlight

// The reagent starts 20 below the target point and is drawn toward a point 128 above it. For a
// target z of 100 that is from 80 toward 228.
PoofEmitter* createReagents(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* drag = use(force(Friction, 0.05f));
    // Both forces end at tick 45, the reagent's and the glow's lifetime. All four values have to
    // be changed together.
    drag->force->endTick = 45;
    PoofForceRef* lift = use(attractAt(b.targetPoint + Vector3(0, 0, 128), 200, -1, 0.6f, 30));
    lift->force->endTick = 45;

    PoofParticleDesc* glow = particle();
    glow->lifetime = 45;
    glow->setType(4326);
    setLight(*glow, 107, 150, 41, 400);
    PoofEmitterDesc* glowNode = node(glow);

    PoofParticleDesc* dust = particle();
    dust->lifetime = 12;
    dust->lifetimeJitter = 2;
    dust->scaleJitter = 0.5f;
    dust->boxExtent = Vector3(2, 2, 2);
    dust->speedJitter = 1.0f;
    dust->setType(4319);
    PoofEmitterDesc* dustNode = node(dust);

    PoofParticleDesc* reagent = particle(b.source);
    reagent->essential = 1;
    reagent->lifetime = 45;
    reagent->origin = b.targetPoint - Vector3(0, 0, 20);
    reagent->rotates = 1;
    reagent->orientationJitter = spelleffectlight::jitter6;
    reagent->spinJitter = Quaternion(0.05f, 1, 1, 1);
    // The first parameter word chooses the item type to show. It is narrowed to 16 bits, so 65536
    // would turn into 0.
    reagent->setType(static_cast<std::uint16_t>(b.p[0]));
    reagent->trailBurst = 2;
    setSound(*reagent, "Spell 1E Create Reagents", "Spell Pitch 1");
    reagent->soundUnattached = 1;
    // Twelve ticks are below the limit of 15, so this flourish sounds in "Spell FX 1". Both hands
    // glow.
    flourishWith(c, SpellEffectContext::Earth, 1, 12, 1, true);
    return keep(c, Poof::startEffect(
                       node(reagent, nullptr, dustNode, nullptr, {}, Forces{lift, drag}, {}, {}, Attached{glowNode})));
}

PoofEmitter* telekinesis(SpellEffectParameters& b, SpellEffectContext& c)
{
    // The second and third arguments stand in for a target that is hidden or lacks the measure. A
    // missing height counts as 50, which puts the effect 25 above the target point.
    const auto [radius, height] = shownSize(b.target, 5000.0f, 50.0f);
    const Vector3 at = b.targetPoint + Vector3(0, 0, height * 0.5f);
    // The pull is centred on the raised point, the same place where the shimmer stands, so the
    // spray that trails from the shimmer is drawn back to it.
    PoofForceRef* pull = use(attractAt(at, 210, 30, 6.0f, 40));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofParticleDesc* spray = particle(b.source);
    spray->lifetime = 10;
    spray->setScale(2.0f);
    spray->scaleJitter = 0.4f;
    spray->startShape = 3;
    spray->radiusMin = 80;
    spray->radiusMax = 100;
    spray->boxExtent.z = 100;
    spray->speed = -10;
    spray->setType(4269);
    PoofEmitterDesc* sprayNode = node(spray, nullptr, nullptr, nullptr, {}, Forces{pull});

    PoofParticleDesc* shimmer = particle(b.source);
    shimmer->lifetime = 20;
    shimmer->origin = at;
    // The scale follows the target's size: a radius of 64 gives 2.
    shimmer->setScale(radius / 32.0f);
    shimmer->setType(4397);
    shimmer->trailBurst = 2;
    shimmer->trailOnTicks = 15;
    shimmer->trailOffTicks = 0;
    // The starting transparency equals the ramp's first key. The ramp then falls to 1 at tick 10
    // and is back at 255 at tick 20, the end of the shimmer's lifetime.
    shimmer->transparency = 255;
    shimmer->itemTranslucencyRamp.add(0, 255);
    shimmer->itemTranslucencyRamp.add(10, 1);
    shimmer->itemTranslucencyRamp.add(20, 255);
    setSound(*shimmer, "Spell 1A Ethereal Sight", "Spell Pitch 1");
    shimmer->soundUnattached = 1;
    // Only the right hand glows. The trail of 2 is doubled for Air, so the flash of the flourish
    // uses 4.
    flourishWith(c, SpellEffectContext::Air, 3, 14, 2, false);
    return keep(c, Poof::startEffect(node(shimmer, nullptr, sprayNode, nullptr, {}, Forces{fade})));
}

// Variant 2 is the casting step and the only one that requests a flourish. Variants 3 and 4 build
// the short and the lasting light; any other returns null and leaves the context unchanged.
PoofEmitter* light(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2: {
        // A caster that does not animate launches the lasting light from this carrier: it stands
        // at the caster's middle, where the released light would start, not at the map's origin.
        PoofParticleDesc* carrier = particle(b.source);
        carrier->lifetime = 15;
        carrier->origin = spelleffectlight::raisedByHalfHeight(b.sourcePoint, b.source);
        flourishWith(c, SpellEffectContext::Fire, 1, 12, 1, true);
        return keep(c, Poof::startEffect(node(carrier)));
    }
    case 3: return spelleffectlight::shortLight(b, c);
    case 4: return spelleffectlight::lastingLight(b, c);
    default: return nullptr;
    }
}

// The stages are chained through the nodes. The sound plays for 10 ticks, and its death starts the
// tint. The tint's birth starts the torso glow, whose birth starts the riser, and that sets off
// the sparkles. The sound's emitter is the one kept, so the whole chain hangs on it.
PoofEmitter* lightHeal(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* swirl = use(healTwister());
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));

    PoofParticleDesc* sparkle = particle();
    sparkle->lifetime = 60;
    sparkle->lifetimeJitter = 3;
    sparkle->scaleJitter = 0.5f;
    sparkle->startShape = 3;
    sparkle->radiusMin = 10;
    sparkle->radiusMax = 10;
    sparkle->speedJitter = 5;
    sparkle->setType(4269);
    PoofEmitterDesc* sparkleNode = node(sparkle, nullptr, nullptr, nullptr, {}, Forces{swirl});

    PoofParticleDesc* riser = particle(b.source);
    riser->lifetime = 50;
    const auto targetHeight = spelleffectlight::shownHeight(b.target);
    // With a shown target of height 180 the riser starts at 36, a fifth of the height.
    riser->origin = Vector3(0, 0, targetHeight ? 0.2f * *targetHeight : b.targetPoint.z);
    // Two units a tick over a lifetime of 50 ticks make a climb of 100 units.
    riser->velocity = Vector3(0, 0, 2);
    riser->setType(Carrier);
    riser->birthCount = 4;
    PoofEmitterDesc* riserNode = node(riser, sparkleNode);

    PoofParticleDesc* torso = particle(b.source);
    torso->lifetime = 14;
    torso->setScale(0.5f);
    // The first key repeats the scale set above and the last one falls on tick 14, the glow's
    // lifetime, so it grows from 0.5 to 2 without a jump at the start.
    torso->itemScaleRamp.add(0, Vector3(0.5f, 0.5f, 0.5f));
    torso->itemScaleRamp.add(14, Vector3(2, 2, 2));
    torso->itemTranslucencyRamp.add(0, 128);
    torso->itemTranslucencyRamp.add(5, 128);
    torso->itemTranslucencyRamp.add(14, 255);
    torso->setType(Carrier);
    torso->attachItem = b.source;
    torso->attachMesh = spelleffectlight::LightHealGlowMesh;
    torso->attachBone = PoofSpellSounds::boneNamed("TORSO");
    PoofEmitterDesc* torsoNode = node(torso, riserNode, nullptr, nullptr, {}, Forces{grow, fade}, {}, Forces{swirl});

    PoofParticleDesc* tint = particle(b.source);
    tint->needsSourceItem = 1;
    tint->moving = 0;
    tint->keepItem = 1;
    tint->lifetime = 50;
    tint->setType(Carrier);
    // The tint peaks at tick 25 and is back at a neutral 1 on tick 50, its last, so the colour
    // does not snap back when it ends. A different lifetime needs these keys moved with it.
    tint->itemColorRamp.add(0, Vector3(1, 1, 1));
    tint->itemColorRamp.add(25, Vector3(3.5f, 4.6f, 5.0f));
    tint->itemColorRamp.add(50, Vector3(1, 1, 1));
    PoofEmitterDesc* tintNode = node(tint, torsoNode, nullptr, nullptr, {}, Forces{tintRamp});

    PoofParticleDesc* sound = particle(b.source);
    sound->lifetime = 10;
    // The sound comes from the middle of the target, or from the bare target point when the target
    // is hidden or has no height.
    sound->origin = spelleffectlight::raisedByHalfHeight(b.targetPoint, b.target);
    sound->setType(Carrier);
    setSound(*sound, "Spell 1W Light Heal", "Spell FX 1");
    sound->soundUnattached = 1;
    flourishWith(c, SpellEffectContext::Water, 1, 12, 1, true);
    return keep(c, Poof::startEffect(node(sound, nullptr, nullptr, tintNode)));
}

} // namespace spelleffects
