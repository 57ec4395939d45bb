// World effects 1 (ripples), 2 (bubbles), 3 and 13 (lightning) and 5 (glints).
#include "effects/Poof.h"
#include "effects/world/WorldEffectBuild.h"
#include "effects/world/detail/WorldEffectCases.h"

using namespace effectbuild;

namespace worldeffects {

// Two endless carriers share one ringNode. A ring leads on to splashes, and a splash to droplets
// and a fading ring, so a change to one of these descriptors shows in the pulses of both carriers.
PoofEmitter* ripples(WorldEffectParameters& b)
{
    PoofForce* onWaterForce = force(SnapToWater);
    onWaterForce->paramsB.z = 1.0f;
    PoofForceRef* onWater = use(onWaterForce);
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* fall = use(force(Gravity, 2.0f));

    PoofParticleDesc* droplet = particle();
    droplet->lifetime = 8;
    droplet->startShape = 2;
    droplet->setScale(0.5f);
    droplet->scaleJitter = 0.2f;
    droplet->speed = 8;
    droplet->speedJitter = 6;
    droplet->angleMin = 0;
    droplet->angleMax = 30;
    droplet->setType(4257);
    PoofEmitterDesc* dropletNode = node(droplet, nullptr, nullptr, nullptr, {}, Forces{fall});

    PoofParticleDesc* ringFade = particle();
    ringFade->lifetime = 15;
    // The fading ring takes scale and orientation from the splash it belongs to. The splash has a
    // random size and turn, and without these two flags the ring would not match it.
    ringFade->scaleFromParent = 1;
    ringFade->orientationFromParent = 1;
    ringFade->setType(4306);
    // The keys cover the full lifetime of 15, from 0 to the fully faded 255, so the ring is gone
    // from sight when it ends rather than vanishing at once.
    ringFade->itemTranslucencyRamp.add(0, 0);
    ringFade->itemTranslucencyRamp.add(15, 255);
    PoofEmitterDesc* ringFadeNode = node(ringFade, nullptr, nullptr, nullptr, {}, Forces{onWater, fade});

    PoofParticleDesc* splash = particle();
    splash->lifetime = 8;
    splash->setScale(0.25f);
    splash->scaleJitter = 0.1f;
    splash->rotates = 1;
    splash->orientationJitter = Quaternion(6.0f, 0, 0, 1.0f);
    splash->birthCount = 4;
    splash->setType(4276);
    PoofEmitterDesc* splashNode = node(splash, dropletNode, nullptr, ringFadeNode, {}, Forces{onWater});

    PoofParticleDesc* ring = particle();
    ring->lifetime = 12;
    ring->lifetimeJitter = 3;
    ring->startShape = 3;
    ring->radiusMax = b[2];
    // The starting scale equals the first key of the ramp below, so the ring does not jump in size
    // when the ramp takes over. The last key, 0.25, is also the base scale of the splash that
    // follows it.
    ring->setScale(0.01f);
    ring->transparency = 80;
    ring->setType(4275);
    ring->itemScaleRamp.add(0, Vector3(0.01f, 0.01f, 0.01f));
    ring->itemScaleRamp.add(12, Vector3(0.25f, 0.25f, 0.25f));
    PoofEmitterDesc* ringNode = node(ring, nullptr, nullptr, splashNode, {}, Forces{onWater, grow});

    PoofEmitter* result = nullptr;
    // With one tick on, the carriers repeat every 12 and 18 ticks, so their pulses fall together
    // only every 36 ticks and the water looks irregular. The result is the carrier with the pause
    // of 17, the last one started.
    for (int offTicks : {11, 17}) {
        PoofParticleDesc* carrier = particle(b.source);
        carrier->origin = b.sourcePoint;
        carrier->lifetime = Forever;
        carrier->trailStartsOn = 1;
        carrier->trailOnTicks = 1;
        carrier->trailOffTicks = offTicks;
        carrier->setType(Carrier);
        result = Poof::startEffect(node(carrier, nullptr, ringNode));
    }
    return result;
}

// An endless carrier sends out bubbles that rise until the surface or their lifetime of 70 ends
// them. The pop has the onWater force, which the rising bubbles must not have, as it would put
// them on the surface from the start.
PoofEmitter* bubbles(WorldEffectParameters& b)
{
    // -1 in b[5] means no drift, and b[6] and b[7] are then not read. A drift of exactly -1 in x
    // therefore cannot be asked for.
    const Vector3 drift = b[5] != -1.0f ? Vector3(b[5], b[6], b[7]) : Vector3();
    PoofForce* surfaceKillForce = force(WaterSurfaceKill);
    surfaceKillForce->paramsB.z = -1.0f;
    PoofForce* onWaterForce = force(SnapToWater);
    onWaterForce->paramsB.z = -2.0f;
    PoofForceRef* surfaceKill = use(surfaceKillForce);
    PoofForceRef* onWater = use(onWaterForce);
    // The negative strength turns gravity into lift; the drag beside it keeps the bubbles from
    // gaining speed without limit.
    PoofForceRef* rise = use(force(Gravity, -1.0f));
    PoofForceRef* drag = use(force(Friction, 0.1f));

    PoofParticleDesc* pop = particle();
    pop->lifetime = 18;
    pop->setScale(0.5f);
    pop->setType(4470);
    PoofEmitterDesc* popNode = node(pop, nullptr, nullptr, nullptr, {}, Forces{onWater});

    PoofParticleDesc* bubble = particle();
    bubble->lifetime = 70;
    bubble->startShape = 2;
    bubble->radiusMax = b[2];
    bubble->setScale(0.05f);
    bubble->scaleJitter = 0.02f;
    bubble->speed = 5;
    bubble->setType(4472);
    PoofEmitterDesc* bubbleNode = node(bubble, nullptr, nullptr, popNode, {}, Forces{rise, drag, surfaceKill});

    PoofParticleDesc* carrier = particle(b.source);
    carrier->origin = b.sourcePoint;
    carrier->lifetime = Forever;
    // The drift moves the carrier, so the place where new bubbles appear wanders away from the
    // source point.
    carrier->velocity = drift;
    carrier->setType(Carrier);
    return Poof::startEffect(node(carrier, nullptr, bubbleNode));
}

// Starts two separate effects: the bolt with its fork and glow, and a light halfway between the
// ends. The three visible parts share one stretch force aimed at the target point, so they end at
// the same place. When held is false they last 5; when it is true they have no end of their own,
// and the nodes are also chained and a closing flash is added.
PoofEmitter* lightning(WorldEffectParameters& b, bool held)
{
    PoofForce* stretchForce = force(StretchToForce);
    stretchForce->position = b.targetPoint;
    PoofForceRef* stretch = use(stretchForce);
    PoofForceRef* flicker = use(force(LightRangeFlicker, 0.5f));
    const int life = held ? Forever : 5;

    PoofParticleDesc* lightSpec = particle(b.source);
    lightSpec->lifetime = life;
    lightSpec->essential = 1;
    // The midpoint lights both ends evenly: a source at (0, 0, 0) and a target at (200, 0, 100)
    // put the light at (100, 0, 50).
    lightSpec->origin = (b.sourcePoint + b.targetPoint) * 0.5f;
    lightSpec->setType(Carrier);
    lightSpec->hasLight = 1;
    lightSpec->lightColour = {206, 203, 222};
    lightSpec->lightRadius = 1500;
    lightSpec->lightFlag4 = 1;

    PoofParticleDesc* glow = particle(b.source);
    glow->lifetime = life;
    glow->scale = Vector3(0.5f, 1, 0.5f);
    glow->setType(4354);
    PoofEmitterDesc* glowNode = node(glow, nullptr, nullptr, nullptr, Forces{stretch});

    PoofParticleDesc* fork = particle(b.source);
    fork->lifetime = life;
    fork->frameCount = 9;
    fork->frameAnimation = 1;
    fork->randomFrame = 1;
    // The fork's nine frames are consecutive types, 4370 to 4378. The loop limit has to agree with
    // frameCount.
    for (int i = 0; i < 9; ++i)
        fork->frameTypes[i] = static_cast<std::uint16_t>(4370 + i);
    PoofEmitterDesc* forkNode = node(fork, held ? glowNode : nullptr, nullptr, nullptr, Forces{stretch});

    PoofParticleDesc* bolt = particle(b.source);
    bolt->lifetime = life;
    bolt->origin = b.sourcePoint;
    bolt->frameCount = 7;
    bolt->frameAnimation = 1;
    bolt->randomFrame = 1;
    // The bolt's types are listed because they are not consecutive: 4364 is left out. The list,
    // frameCount and the loop limit must keep the same length of 7.
    const std::uint16_t boltTypes[] = {4361, 4362, 4363, 4365, 4366, 4367, 4368};
    for (int i = 0; i < 7; ++i)
        bolt->frameTypes[i] = boltTypes[i];
    // The fork and the glow are attached to the bolt in both modes. Only a held bolt also has the
    // fork as a child node, which in turn has the glow.
    PoofEmitterDesc* boltNode =
        node(bolt, held ? forkNode : nullptr, nullptr, nullptr, Forces{stretch}, {}, {}, {}, Attached{forkNode, glowNode});

    // Stays null for a short bolt, which leaves that place in the light's node empty.
    PoofEmitterDesc* flashNode = nullptr;
    if (held) {
        PoofParticleDesc* flashSpec = particle();
        flashSpec->lifetime = 3;
        flashSpec->setScale(2.0f);
        flashSpec->setType(5031);
        flashSpec->hasLight = 1;
        flashSpec->lightColour = {206, 203, 222};
        flashSpec->lightRadius = 1500;
        flashSpec->lightFlag4 = 1;
        flashNode = node(flashSpec);
    }
    PoofEmitterDesc* lightNode = node(lightSpec, nullptr, nullptr, flashNode, {}, Forces{flicker});
    // Only the bolt's emitter is handed back. The light runs as an effect of its own, so a caller
    // that acts on the result does not reach the light through it.
    PoofEmitter* result = Poof::startEffect(boltNode);
    Poof::startEffect(lightNode);
    return result;
}

// Two endless carriers stay on the source item through the shared follow force and give off glints
// in a box around it.
PoofEmitter* glints(WorldEffectParameters& b)
{
    PoofForce* followForce = force(SnapToItem);
    followForce->item = b.source;
    PoofForceRef* follow = use(followForce);
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofParticleDesc* glint = particle();
    glint->lifetime = 8;
    glint->startShape = 1;
    // b[2] is used for both x and y and b[3] for the height, so the box has a square base.
    glint->boxExtent = Vector3(b[2], b[2], b[3]);
    glint->speedJitter = 5;
    glint->inheritVelocity = 0;
    glint->setType(4319);
    // 255 is the unseen end of the ramp: a glint fades in over 3 ticks, holds until 5 and fades
    // out by 8, which is its lifetime. Changing the lifetime alone would cut the fade short or
    // leave the glint unseen at its end.
    glint->itemTranslucencyRamp.add(0, 255);
    glint->itemTranslucencyRamp.add(3, 1);
    glint->itemTranslucencyRamp.add(5, 1);
    glint->itemTranslucencyRamp.add(8, 255);
    PoofEmitterDesc* glintNode = node(glint, nullptr, nullptr, nullptr, {}, Forces{fade});

    PoofEmitter* result = nullptr;
    for (int base : {12, 8}) {
        PoofParticleDesc* carrier = particle(b.source);
        carrier->origin = b.sourcePoint;
        carrier->lifetime = Forever;
        carrier->trailOnTicks = 1;
        // Each carrier draws its own offset around 12 or 8 once, so the two rhythms differ from
        // one another and from one effect to the next. The result is the carrier built from 8, the
        // last one started.
        carrier->trailOffTicks = trunc(static_cast<float>(base) + Poof::randomSignedInt(4));
        carrier->setType(Carrier);
        result = Poof::startEffect(node(carrier, nullptr, glintNode, nullptr, {}, Forces{follow}));
    }
    return result;
}

} // namespace worldeffects
