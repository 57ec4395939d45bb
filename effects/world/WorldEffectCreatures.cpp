// World effects 1001 to 1010 (creature effects, the map change, screen overlays) and 6001.
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/world/WorldEffectBuild.h"
#include "effects/world/detail/WorldEffectCases.h"

using namespace effectbuild;
using poofitems::shown;

namespace worldeffectcreatures {

// Hands back the pointer it was given, so it can wrap a particle() call in one expression. Callers
// that drive the light with a ramp from darkness pass black here, which matches the ramp's first
// key.
PoofParticleDesc* lit(PoofParticleDesc* p, PoofRgb colour, int radius, bool flag4 = true)
{
    p->hasLight = 1;
    p->lightColour = colour;
    p->lightRadius = radius;
    p->lightFlag4 = flag4 ? 1 : 0;
    return p;
}

// Makes a new force and reference on each call, bound to the one item.
PoofForceRef* followOf(const ItemHandle& item)
{
    PoofForce* f = force(SnapToItem);
    f->item = item;
    return use(f);
}

// Looks up both names when the effect is built, not when the sound plays. Only the lasting vision
// overlay asks for a keyed sound; the one-off sounds leave it off.
void spellSound(PoofParticleDesc& p, const char* name, const char* category, bool keyed = false)
{
    p.sound = PoofSpellSounds::templateNamed(name);
    p.soundCategory = PoofSpellSounds::categoryNamed(category);
    p.soundUnattached = 1;
    p.soundKeyed = keyed ? 1 : 0;
}

// The carrier sits on a bone of the source and sheds smoke in bursts of 4. A b[2] of -1 means the
// HEAD bone; other values are cut to a whole bone number. The carrier gets a new effect id and a
// lifetime of Forever, and its emitter is answered to the caller.
PoofEmitter* smokeFromHead(WorldEffectParameters& b)
{
    const int bone = b[2] == -1.0f ? PoofSpellSounds::boneNamed("HEAD") : trunc(b[2]);
    PoofParticleDesc* smoke = particle();
    smoke->lifetime = 30;
    smoke->startShape = 1;
    smoke->boxExtent = Vector3(10, 10, 10);
    // Over its lifetime of 30 a puff rises about 1.5 * 30 = 45 units, give or take the speed
    // jitter.
    smoke->velocity = Vector3(0, 0, 1.5f);
    smoke->speedJitter = 1.0f;
    smoke->setScale(0.7f);
    smoke->scaleJitter = 0.2f;
    smoke->setType(4494);
    // Starts at the ramp's first value, so there is no jump before the ramp force takes over.
    smoke->transparency = 1;
    smoke->itemTranslucencyRamp.add(0, 1);
    smoke->itemTranslucencyRamp.add(30, 255);
    PoofEmitterDesc* smokeNode = node(smoke, nullptr, nullptr, nullptr, {}, Forces{use(force(ItemTranslucencyRamp))});

    PoofParticleDesc* carrier = particle(b.source);
    carrier->essential = 1;
    carrier->effectId = Poof::newEffectId();
    carrier->lifetime = Forever;
    carrier->setType(Carrier);
    carrier->trailBurst = 4;
    carrier->trailInterpolate = 1;
    carrier->attachItem = b.source;
    carrier->attachMesh = 1206;
    carrier->attachBone = bone;
    return Poof::startEffect(node(carrier, nullptr, smokeNode));
}

// Three nodes work together: the carrier on the head bone sheds arcs along its trail and leaves a
// flash when it ends. The carrier's lifetime is Forever, so the flash waits until something else
// ends it.
PoofEmitter* torsoLightning(WorldEffectParameters& b)
{
    PoofForce* torsoForce = force(SnapToSkelnode);
    torsoForce->item = b.source;
    torsoForce->boneNumber = PoofSpellSounds::boneNamed("TORSO");
    // One reference serves both nodes. The flash uses it at birth only and so is placed once,
    // while the arcs also have it each tick and keep to the torso as it moves.
    PoofForceRef* torso = use(torsoForce);
    PoofForceRef* flicker = use(force(LightRangeFlicker, 0.9f));

    PoofParticleDesc* flashSpec = lit(particle(), {206, 203, 222}, 800);
    flashSpec->lifetime = 3;
    flashSpec->setScale(2.0f);
    flashSpec->setType(5031);
    PoofEmitterDesc* flashNode = node(flashSpec, nullptr, nullptr, nullptr, Forces{torso});

    PoofParticleDesc* arc = particle(b.source);
    arc->lifetime = 7;
    arc->lifetimeJitter = 2;
    arc->scale = Vector3(0.5f, 2.0f, 0.5f);
    arc->rotates = 1;
    arc->orientationJitter = Quaternion(6.0f, 6.0f, 6.0f, 6.0f);
    // Drawn once per call, so the arcs of one effect share a spin axis, while the orientation
    // jitter can still set them apart.
    const Vector3 axis(Poof::randomSignedInt(1), Poof::randomSignedInt(1), Poof::randomSignedInt(1));
    arc->spin.setAxisAngle(axis, 0.28f);
    arc->frameCount = 9;
    arc->frameAnimation = 1;
    arc->randomFrame = 1;
    // Fills the nine slots with types 4370 to 4378, matching the frameCount of 9.
    for (int i = 0; i < 9; ++i)
        arc->frameTypes[i] = static_cast<std::uint16_t>(4370 + i);
    PoofEmitterDesc* arcNode = node(arc, nullptr, nullptr, nullptr, Forces{torso}, Forces{torso});

    PoofParticleDesc* carrier = lit(particle(b.source), {206, 203, 222}, 800);
    carrier->lifetime = Forever;
    carrier->origin = b.sourcePoint;
    carrier->trailBurst = 2;
    carrier->attachItem = b.source;
    carrier->attachMesh = 1206;
    carrier->attachBone = PoofSpellSounds::boneNamed("HEAD");
    return Poof::startEffect(node(carrier, nullptr, arcNode, flashNode, {}, Forces{flicker}));
}

// Serves effect 1004 and also those variants of 1003 that mapChange does not handle itself. It
// settles the two end points first, then builds the impact and trail nodes, and last the missile
// that carries both. The end points are written back into the caller's block, so b holds the
// adjusted points afterwards.
PoofEmitter* missile(WorldEffectParameters& b, const WorldEffectStyle& s)
{
    struct Types {
        std::uint16_t missile, impact;
        int impactLife;
        std::uint16_t trail;
    };
    // Indexed directly by the style's kind. Rows 0 and 1 are equal, and a kind outside 2 to 6
    // takes row 0, so a new kind needs both a row here and a wider test below.
    static constexpr Types table[] = {{4309, 5112, 19, 5436}, {4309, 5112, 19, 5436}, {4397, 4426, 11, 5434},
                                      {4252, 4258, 11, 4493}, {4262, 4271, 11, 5435}, {4517, 4544, 19, 5317},
                                      {5457, 5456, 15, 5433}};
    const Types& t = s.kind >= 2 && s.kind <= 6 ? table[s.kind] : table[0];
    PoofWorld& world = PoofWorld::get();
    // A value of -1 asks for the default, here a lifetime of 5; the start node below works the
    // same way with RIGHT_HAND.
    const int flight = b[2] == -1.0f ? 5 : trunc(b[2]);
    const int startNode = b[3] == -1.0f ? PoofSpellSounds::boneNamed("RIGHT_HAND") : trunc(b[3]);
    // If the source is not shown, or the node has no position, the sourcePoint that came in the
    // block stays in use.
    if (shown(b.source))
        if (auto at = world.nodePosition(b.source.get(), startNode))
            b.sourcePoint = *at;
    // Aims at half the model's height instead of the given point: with a height of 180 the target
    // rises by 90. Without a shown target the point stays as given.
    if (shown(b.target))
        if (auto h = world.modelHeight(b.target.get()))
            b.targetPoint.z += *h * 0.5f;
    // Must come after both adjustments, or the missile would fly along the line between the
    // unadjusted points.
    const Vector3 direction = b.targetPoint - b.sourcePoint;
    const float distance = direction.length();
    // A positive distance rules out division by zero and NaN; the second test catches distances so
    // tiny that 60 / distance overflows to infinity.
    const bool flies = distance > 0.0f && std::isfinite(60.0f / distance);

    PoofParticleDesc* impact = lit(particle(), s.styleColour, 1000);
    impact->lifetime = t.impactLife;
    impact->setType(t.impact);
    // The light is dark by 7, and the shortest impact life in the table is 11, so the light goes
    // out before the impact does.
    impact->lightColorRamp.add(0, s.styleColour);
    impact->lightColorRamp.add(7, {0, 0, 0});
    PoofEmitterDesc* impactNode = node(impact, nullptr, nullptr, nullptr, {}, Forces{use(force(LightColorRamp))});

    PoofParticleDesc* trail = particle();
    // A trail particle lives 25 against a default flight of 5, so the trail lingers after the
    // missile has gone.
    trail->lifetime = 25;
    trail->speedJitter = 1.0f;
    trail->setType(t.trail);
    trail->itemTranslucencyRamp.add(0, 1);
    trail->itemTranslucencyRamp.add(25, 255);
    PoofEmitterDesc* trailNode = node(trail, nullptr, nullptr, nullptr, {}, Forces{use(force(ItemTranslucencyRamp))});

    PoofParticleDesc* m = lit(particle(b.source), s.styleColour, 800, false);
    m->essential = 1;
    // No way to go: the missile does not move and ends at once.
    m->lifetime = flies ? flight : 0;
    m->origin = b.sourcePoint;
    // Scales the direction to a length of 60 whatever the distance. For a direction of (300, 400,
    // 0) the distance is 500 and the factor 0.12, giving (36, 48, 0). The lifetime above does not
    // depend on the distance either.
    m->velocity = flies ? direction * (60.0f / distance) : Vector3();
    m->slides = 1;
    m->itemTag = 60001;
    m->setType(t.missile);
    m->trailBurst = 3;
    m->trailInterpolate = 1;
    return Poof::startEffect(node(m, nullptr, trailNode, impactNode));
}

// Variant 3 plays the departure-like sequence that tints the source item, and variant 5 runs the
// tint the other way, back to neutral. Other variants become a plain missile. The effect is
// centred on the target point, which overwrites b.sourcePoint in the caller's block.
PoofEmitter* mapChange(int variant, WorldEffectParameters& b, const WorldEffectStyle& s)
{
    if (variant != 3 && variant != 5)
        return missile(b, s);
    PoofWorld& world = PoofWorld::get();
    b.sourcePoint = b.targetPoint;
    // Stand in for the model's height and radius. Each is replaced on its own, so a model may
    // supply one and leave the other at its default.
    float H = 50.0f;
    float S = 5000.0f;
    if (shown(b.source)) {
        if (auto h = world.modelHeight(b.source.get()))
            H = *h;
        if (auto r = world.modelRadius(b.source.get()))
            S = *r;
    }
    // Created once and shared by the nodes below, so a change to one of these forces reaches each
    // node that uses it.
    PoofForceRef* drag = use(force(Friction, 0.3f));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tint = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));

    // The equal radii put the sparks at a fixed 5 units from the centre, and the friction then
    // acts on their speed of 100. The caller picks only the scale.
    auto sparks = [&](float scale) {
        PoofParticleDesc* spark = particle(b.source);
        spark->lifetime = 10;
        spark->lifetimeJitter = 4;
        spark->startShape = 2;
        spark->angleMax = 180;
        spark->radiusMin = spark->radiusMax = 5.0f;
        spark->speed = 100.0f;
        spark->setScale(scale);
        spark->scaleJitter = 0.2f;
        spark->setType(4383);
        return node(spark, nullptr, nullptr, nullptr, {}, Forces{drag});
    };
    // Wraps the spark node as its birth effect with a count of 20, so one flash throws out 20
    // sparks. The origin is an offset from the parent, half the model's height up.
    auto flashOf = [&](PoofEmitterDesc* sparkNode) {
        PoofParticleDesc* f = lit(particle(), {255, 255, 255}, 800);
        f->lifetime = 3;
        f->origin = Vector3(0, 0, H * 0.5f);
        f->setScale(2.0f);
        f->setType(5029);
        f->birthCount = 20;
        return node(f, sparkNode);
    };

    // Nodes are built from the leaves up, because each one needs its children when it is created.
    // The glow at the root releases the column at birth, rings along its trail and the flash with
    // its sparks at its end.
    if (variant == 3) {
        PoofEmitterDesc* flashNode = flashOf(sparks(0.5f));
        PoofParticleDesc* ring = particle();
        ring->lifetime = 10;
        ring->lifetimeJitter = 2;
        // Turned off because the origin on the next line is already a world position; left
        // relative, the parent's position would count twice.
        ring->relativeToParent = 0;
        ring->origin = b.sourcePoint;
        ring->startShape = 3;
        ring->radiusMin = 20.0f;
        ring->radiusMax = 25.0f;
        ring->velocity = Vector3(0, 0, 10);
        ring->setScale(0.5f);
        ring->scaleJitter = 0.2f;
        ring->setType(4383);
        PoofEmitterDesc* ringNode = node(ring);

        // Shared by the column and the glow inside it, so both run through the same curve. The two
        // keys at 10 have the same value, so the ramp turns there: 255 to 1 by 10 and back to 255
        // at 20, the column's lifetime.
        auto columnFade = [](PoofParticleDesc& p) {
            p.transparency = 255;
            p.itemTranslucencyRamp.add(0, 255);
            p.itemTranslucencyRamp.add(10, 1);
            p.itemTranslucencyRamp.add(10, 1);
            p.itemTranslucencyRamp.add(20, 255);
            p.setType(3739);
        };
        PoofParticleDesc* inner = particle();
        inner->orientationFollowsParent = 1;
        inner->setScale(S * 0.025f);
        columnFade(*inner);
        PoofEmitterDesc* innerNode = node(inner, nullptr, nullptr, nullptr, {}, Forces{fade});

        PoofParticleDesc* column = particle();
        column->lifetime = 20;
        column->relativeToParent = 0;
        column->origin = b.sourcePoint;
        column->setScale(S * 0.03f);
        // Speed and spin grow with the model's height. At a height of 100 the speed is 4.5, and
        // 4.5 * 20 makes a climb of about 90 over the column's life.
        column->velocity = Vector3(0, 0, H * 0.045f);
        column->rotates = 1;
        column->spin.setAxisAngle(Vector3(0, 0, 1), H * 0.008f);
        columnFade(*column);
        // The inner glow is attached to the column rather than born from it, and it takes its
        // orientation from there.
        PoofEmitterDesc* columnNode =
            node(column, nullptr, nullptr, nullptr, {}, Forces{fade}, {}, {}, Attached{innerNode});

        PoofParticleDesc* glow = lit(particle(b.source), {0, 0, 0}, 600, false);
        glow->essential = 1;
        glow->lifetime = 20;
        glow->origin = b.sourcePoint;
        glow->setType(Carrier);
        glow->needsSourceItem = 1;
        glow->moving = 0;
        glow->keepItem = 1;
        glow->lightColorRamp.add(0, {0, 0, 0});
        glow->lightColorRamp.add(20, {181, 255, 255});
        // The tint runs from neutral to (1, 6, 6) over the same 20 as the light ramp, so both peak
        // as the glow ends and the flash follows.
        glow->itemColorRamp.add(0, Vector3(1, 1, 1));
        glow->itemColorRamp.add(20, Vector3(1, 6, 6));
        spellSound(*glow, "Spell 6A Invisibility", "Spell Pitch 1");
        PoofEmitterDesc* glowNode = node(glow, columnNode, ringNode, flashNode, {}, Forces{tint, lightRamp});

        // This empty carrier provides the emitter that the caller gets. It lives 40, twice as long
        // as the glow, whose own emitter is dropped, so anyone who waits on the answer waits for
        // 40.
        PoofParticleDesc* timer = particle(b.source);
        timer->lifetime = 40;
        timer->origin = b.sourcePoint;
        timer->setType(Carrier);
        PoofEmitter* result = Poof::startEffect(node(timer));
        Poof::startEffect(glowNode);
        return result;
    }

    // Counterpart of the ring in variant 3: these particles start around the model's middle and
    // sink at 3 instead of rising at 10.
    PoofParticleDesc* fall = particle();
    fall->lifetime = 10;
    fall->lifetimeJitter = 2;
    fall->origin = Vector3(0, 0, H * 0.5f);
    fall->startShape = 3;
    fall->radiusMin = 20.0f;
    fall->radiusMax = 25.0f;
    fall->boxExtent.z = H * 0.5f;
    fall->velocity = Vector3(0, 0, -3);
    fall->setScale(0.5f);
    fall->scaleJitter = 0.2f;
    fall->setType(4383);
    PoofEmitterDesc* flashNode = flashOf(sparks(0.8f));

    PoofParticleDesc* glow = particle(b.source);
    glow->essential = 1;
    glow->lifetime = 30;
    glow->origin = b.sourcePoint;
    glow->setType(Carrier);
    glow->needsSourceItem = 1;
    glow->moving = 0;
    glow->keepItem = 1;
    // Begins at the tint where variant 3 stopped and returns to neutral over 30. This variant
    // answers the glow's own emitter and has no separate timer.
    glow->itemColorRamp.add(0, Vector3(1, 6, 6));
    glow->itemColorRamp.add(30, Vector3(1, 1, 1));
    glow->trailOnTicks = 20;
    glow->trailOffTicks = 0;
    return Poof::startEffect(node(glow, flashNode, node(fall), nullptr, {}, Forces{tint}));
}

// The short flash is the root and carries the light; the ring is born from it and outlives it. The
// ring lives 8 while both of its ramps run to 10, so it is gone before they reach their last keys.
PoofEmitter* greenFlash(WorldEffectParameters& b)
{
    PoofParticleDesc* ring = particle();
    ring->lifetime = 8;
    ring->setType(4309);
    ring->itemTranslucencyRamp.add(0, 128);
    ring->itemTranslucencyRamp.add(10, 255);
    ring->itemScaleRamp.add(0, Vector3(0.25f, 0.25f, 0.25f));
    ring->itemScaleRamp.add(10, Vector3(4, 4, 4));
    PoofEmitterDesc* ringNode = node(ring, nullptr, nullptr, nullptr, {},
                                     Forces{use(force(ItemTranslucencyRamp)), use(force(ItemScaleRamp))});
    PoofParticleDesc* flashSpec = lit(particle(), {100, 255, 0}, 1000);
    flashSpec->lifetime = 2;
    flashSpec->origin = b.sourcePoint;
    flashSpec->setScale(2.0f);
    flashSpec->setType(5028);
    return Poof::startEffect(node(flashSpec, ringNode));
}

// Plays in two stages joined by the node graph: a burst of 10 at a third of the model's height,
// then, as its death effect, the 150 in which the source item fades in. World effect 6 starts
// alongside. The caller gets the burst's emitter.
PoofEmitter* daemonAppearance(WorldEffectParameters& b)
{
    PoofWorld& world = PoofWorld::get();
    float H = 10.0f;
    if (shown(b.source))
        if (auto h = world.modelHeight(b.source.get()))
            H = *h;
    PoofParticleDesc* appearance = lit(particle(b.source), {0, 0, 0}, 600, false);
    appearance->essential = 1;
    appearance->lifetime = 150;
    appearance->setType(Carrier);
    appearance->needsSourceItem = 1;
    appearance->moving = 0;
    appearance->keepItem = 1;
    // The ramps share the span of 150 but peak at different times: the light is brightest at 50,
    // the tint holds until 100, and both are back to black or neutral at 150, when the
    // translucency reaches 0.
    appearance->lightColorRamp.add(0, {0, 0, 0});
    appearance->lightColorRamp.add(50, {241, 166, 27});
    appearance->lightColorRamp.add(150, {0, 0, 0});
    appearance->itemTranslucencyRamp.add(0, 255);
    appearance->itemTranslucencyRamp.add(150, 0);
    appearance->itemColorRamp.add(0, Vector3(5, 1, 0));
    appearance->itemColorRamp.add(100, Vector3(5, 1, 0));
    appearance->itemColorRamp.add(150, Vector3(1, 1, 1));
    PoofEmitterDesc* appearanceNode =
        node(appearance, nullptr, nullptr, nullptr, {},
             Forces{use(force(ItemColorRamp)), use(force(ItemTranslucencyRamp)), use(force(LightColorRamp))});

    PoofParticleDesc* burst = particle();
    burst->lifetime = 10;
    burst->origin = b.sourcePoint + Vector3(0, 0, H / 3);
    burst->setScale(4.0f);
    burst->setType(4258);
    PoofEmitter* result = Poof::startEffect(node(burst, nullptr, nullptr, appearanceNode));

    // A separate block keeps these settings out of the caller's b; only the source point is passed
    // on.
    WorldEffectParameters fireBlock;
    fireBlock.sourcePoint = b.sourcePoint;
    fireBlock.p[1] = 90.0f;
    fireBlock.p[2] = 0.0f;  // no sparks
    fireBlock.p[5] = 90.0f;
    fireBlock.p[6] = 1.0f;
    createWorldEffect(6, 0, fireBlock);
    return result;
}

// Attaches a glowing mesh to one bone of the source. In b[2], b[3] and b[4] a value of -1 asks for
// the default: lifetime 15, bone SECT_7 and scale 0.7.
PoofEmitter* boneGlow(WorldEffectParameters& b, const WorldEffectStyle& s)
{
    // Stays in force for kinds other than 2 to 5.
    int appearance = 2663;
    switch (s.kind) {
    case 2: appearance = 1975; break;
    case 3: appearance = 105; break;
    case 4: appearance = 1970; break;
    case 5: appearance = 3573; break;
    default: break;
    }
    const int L = b[2] == -1.0f ? 15 : trunc(b[2]);
    const int bone = b[3] == -1.0f ? PoofSpellSounds::boneNamed("SECT_7") : trunc(b[3]);
    const float scale = b[4] != -1.0f ? b[4] : 0.7f;
    if (shown(b.source))
        if (auto at = PoofWorld::get().nodePosition(b.source.get(), bone))
            b.sourcePoint = *at;
    PoofParticleDesc* glow = lit(particle(b.source), {0, 0, 0}, 800, false);
    glow->essential = 1;
    glow->lifetime = L;
    glow->origin = b.sourcePoint;
    glow->setScale(scale);
    glow->setType(Carrier);
    glow->attachItem = b.source;
    glow->attachMesh = static_cast<std::uint16_t>(appearance);
    glow->attachBone = bone;
    glow->lightColorRamp.add(0, {0, 0, 0});
    // Integer division sets the midpoint: a lifetime of 15 puts it at 7. The light reaches the
    // style colour there and holds it, while the translucency drops to 0 at 7 and climbs back to
    // 255 at 15.
    glow->lightColorRamp.add(L / 2, s.styleColour);
    glow->lightColorRamp.add(L, s.styleColour);
    glow->transparency = 255;
    glow->itemTranslucencyRamp.add(0, 255);
    glow->itemTranslucencyRamp.add(L / 2, 0);
    glow->itemTranslucencyRamp.add(L, 255);
    return Poof::startEffect(node(glow, nullptr, nullptr, nullptr, {},
                                  Forces{use(force(ItemTranslucencyRamp)), use(force(LightColorRamp))}));
}

// A lasting carrier follows the source and sheds sparks from a box around it. b[5] is the burst
// size and b[6] the upward speed; both are used as given, with no -1 default.
PoofEmitter* throwingSparks(WorldEffectParameters& b, const WorldEffectStyle& s)
{
    PoofParticleDesc* spark = particle();
    spark->lifetime = 15;
    spark->startShape = 1;
    spark->boxExtent = Vector3(15, 15, 15);
    spark->velocity = Vector3(0, 0, b[6]);
    spark->scale = s.itemScale;
    spark->scaleJitter = 0.3f;
    s.applyFrames(*spark);
    // The sparks hold their value for the first 10 and change only over the last 5 of their
    // lifetime.
    spark->itemTranslucencyRamp.add(0, 1);
    spark->itemTranslucencyRamp.add(10, 1);
    spark->itemTranslucencyRamp.add(15, 255);
    PoofEmitterDesc* sparkNode = node(spark, nullptr, nullptr, nullptr, {}, Forces{use(force(ItemTranslucencyRamp))});
    PoofParticleDesc* carrier = particle(b.source);
    carrier->essential = 1;
    carrier->lifetime = Forever;
    carrier->origin = b.sourcePoint;
    carrier->setType(Carrier);
    carrier->trailBurst = trunc(b[5]);
    carrier->trailInterpolate = 1;
    return Poof::startEffect(node(carrier, nullptr, sparkNode, nullptr, {}, Forces{followOf(b.source)}));
}

// Takes its look from the block: b[3] the bone, b[4] the particle type, b[5] the scale, b[6] the
// burst size and b[7] the attachment instance. The pull's radius of 50 is well beyond the start
// box of 15, so it can gather the jittering particles.
PoofEmitter* boneStream(WorldEffectParameters& b)
{
    PoofForce* pullForce = force(Attract, 5.0f);
    pullForce->radius = 50;
    pullForce->innerRadius = -1;
    pullForce->maxSpeed = 20;
    PoofParticleDesc* p = particle();
    p->lifetime = 15;
    p->lifetimeJitter = 5;
    p->startShape = 1;
    p->boxExtent = Vector3(15, 15, 15);
    p->speedJitter = 5.0f;
    p->inheritVelocity = 1;
    p->setScale(b[5]);
    p->scaleJitter = 0.3f;
    p->setType(static_cast<std::uint16_t>(trunc(b[4])));
    PoofEmitterDesc* particleNode = node(p, nullptr, nullptr, nullptr, {}, Forces{use(pullForce)});
    PoofParticleDesc* carrier = particle(b.source);
    carrier->essential = 1;
    carrier->lifetime = Forever;
    carrier->setType(Carrier);
    carrier->attachItem = b.source;
    carrier->attachMesh = 1206;
    carrier->attachBone = trunc(b[3]);
    // Negative values, -1 among them, become instance 0.
    carrier->attachInstance = std::max(0, trunc(b[7]));
    carrier->trailBurst = trunc(b[6]);
    // Sheds on one tick and then rests for 25, so bursts come 26 ticks apart.
    carrier->trailOnTicks = 1;
    carrier->trailOffTicks = 25;
    return Poof::startEffect(node(carrier, nullptr, particleNode));
}

// Variants 2 and 5 answer an emitter; any other variant falls through to overlayFlash, which
// answers null after starting its effect.
PoofEmitter* screenOverlays(int variant, WorldEffectParameters& b)
{
    if (variant == 2) {
        PoofParticleDesc* o = particle();
        o->essential = 1;
        o->effectId = trunc(b[2]);
        o->lifetime = 50;
        overlayOf(*o, 5, 1876, {0, 7, 0, 15, 1, 0}, {255, 255, 255});
        spellSound(*o, "Spell 4A Wizard Eye", "Spell Pitch 1");
        // The carrier is the root and releases the overlay at birth. The caller therefore holds
        // the emitter of a particle that lives 10, while the overlay lives 50 under the effect id
        // from b[2].
        PoofParticleDesc* carrier = particle();
        carrier->lifetime = 10;
        carrier->origin = b.sourcePoint;
        carrier->setType(Carrier);
        return Poof::startEffect(node(carrier, node(o)));
    }
    if (variant == 5) {
        PoofForceRef* fadeOut = use(force(CamFilterTranslucencyRamp));
        PoofForceRef* camera = use(force(SnapToCamera));
        // Becomes the death node of the vision, so it and its sound come only when the vision
        // ends.
        PoofParticleDesc* close = particle();
        close->essential = 1;
        close->lifetime = 2;
        overlayOf(*close, 5, 1876, {0, 7, 7, 1, 1, 0}, {255, 255, 255});
        spellSound(*close, "Spell 4A Wizard Eye", "Spell Fizzle 1");
        PoofParticleDesc* open = particle();
        open->essential = 1;
        open->lifetime = 60;
        overlayOf(*open, 5, 1876, {0, 7, 7, 1, 1, 0}, {255, 255, 255});
        // The ramp finishes at 30, halfway through the overlay's lifetime of 60.
        open->camFilterTranslucencyRamp.add(0, 255);
        open->camFilterTranslucencyRamp.add(30, 0);
        PoofEmitterDesc* openNode = node(open, nullptr, nullptr, nullptr, {}, Forces{fadeOut});
        PoofParticleDesc* vision = particle(b.source);
        vision->essential = 1;
        vision->lifetime = Forever;
        vision->origin = b.sourcePoint;
        // Passing false leaves the overlay's centre colour as it was instead of giving it this
        // blue.
        overlayOf(*vision, 4, 7373, {0, 29, 0, 15, 2, 0}, {60, 170, 255}, false);
        spellSound(*vision, "Spell 4A Wizard Eye", "Spell FX 1", true);
        return Poof::startEffect(node(vision, openNode, nullptr, node(close), {}, Forces{camera}));
    }
    return worldeffects::overlayFlash(b);
}

} // namespace worldeffectcreatures

namespace worldeffects {

// Only 1003 and 1010 look at the variant. A null answer does not prove that the number was
// unknown, since 1010 can also start an effect and answer null.
PoofEmitter* creature(int effect, int variant, WorldEffectParameters& b, const WorldEffectStyle& s)
{
    switch (effect) {
    case 1001: return worldeffectcreatures::smokeFromHead(b);
    case 1002: return worldeffectcreatures::torsoLightning(b);
    case 1003: return worldeffectcreatures::mapChange(variant, b, s);
    case 1004: return worldeffectcreatures::missile(b, s);
    case 1005: return worldeffectcreatures::greenFlash(b);
    case 1006: return worldeffectcreatures::daemonAppearance(b);
    case 1007: return worldeffectcreatures::boneGlow(b, s);
    case 1008: return worldeffectcreatures::throwingSparks(b, s);
    case 1009: return worldeffectcreatures::boneStream(b);
    case 1010: return worldeffectcreatures::screenOverlays(variant, b);
    default: return nullptr;
    }
}

// Also the fallback of screenOverlays. The flash is the root and releases the blue tint at birth,
// so both begin together; the tint lives 20 and the flash 60. The answer is null although the
// effect runs.
PoofEmitter* overlayFlash(WorldEffectParameters& b)
{
    PoofParticleDesc* tint = particle(b.source);
    tint->lifetime = 20;
    overlayOf(*tint, 4, 7350, {0, 19, 0, 15, 1, 0}, {60, 170, 255});
    PoofParticleDesc* flashSpec = particle(b.source);
    flashSpec->lifetime = 60;
    flashSpec->origin = b.sourcePoint;
    overlayOf(*flashSpec, 5, 7351, {0, 19, 0, 15, 1, 0}, {255, 255, 255});
    // Equal keys at 0 and 35 hold the value at 255, and the change to 0 takes the last 25 of the
    // lifetime.
    flashSpec->camFilterTranslucencyRamp.add(0, 255);
    flashSpec->camFilterTranslucencyRamp.add(35, 255);
    flashSpec->camFilterTranslucencyRamp.add(60, 0);
    Poof::startEffect(node(flashSpec, node(tint), nullptr, nullptr, {}, Forces{use(force(CamFilterTranslucencyRamp))}));
    return nullptr;
}

} // namespace worldeffects
