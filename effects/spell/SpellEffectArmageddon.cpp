// Spell effect 45 (also asked for as 145): Armageddon. Every variant builds the same: the ground
// quakes under the caster, then a flash and an eruption of shards.
#include "effects/Poof.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

using namespace effectbuild;

namespace spelleffects {

// The tree is built from its last stage back to its first, because each node call takes the nodes
// below it: shards, eruption, flash, quake, then a carrier at the caster's point as the root. Only
// the root is started, and its emitter is the one returned.
PoofEmitter* armageddon(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* shock = use(force(CameraShock));

    PoofParticleDesc* shard = particle();
    shard->lifetime = 12;
    shard->lifetimeJitter = 3;
    shard->setScale(9);
    shard->scaleJitter = 0.2f;
    shard->startShape = 2;
    shard->radiusMax = 100;
    shard->angleMax = 85;
    shard->speed = 20;
    shard->speedJitter = 5;
    shard->frameCount = 3;
    shard->frameTypes[0] = 4526;
    shard->frameTypes[1] = 4527;
    shard->frameTypes[2] = 4528;
    shard->randomFrame = 1;
    PoofEmitterDesc* shardNode = node(shard);

    PoofParticleDesc* eruption = particle(b.source);
    eruption->lifetime = 30;
    eruption->relativeToParent = 0;
    eruption->origin = b.sourcePoint;
    // The keys span the whole lifetime of 30 ticks; x and y go from 2 to 10 while z stays at 5.
    eruption->itemScaleRamp.add(0, Vector3(2, 2, 5));
    eruption->itemScaleRamp.add(30, Vector3(10, 10, 5));
    eruption->setType(5135);
    eruption->birthCount = 40;
    eruption->trailBurst = 5;

    const Vector3 flashAt = liftedBy(b.sourcePoint, b.source, 0.5f);
    PoofParticleDesc* flash = particle();
    flash->lifetime = 5;
    // The origin is a point in the world and not an offset from the node above, so
    // relativeToParent is cleared, as for the eruption.
    flash->relativeToParent = 0;
    flash->origin = flashAt;
    flash->setScale(2);
    flash->setType(4568);
    flash->itemTranslucencyRamp.add(0, 1);
    flash->itemTranslucencyRamp.add(5, 255);
    setLight(*flash, 181, 255, 255, 500);
    flash->lightFlag4 = 1;
    // One shard node fills two of the eruption's slots. Each ramp is paired with its force: grow
    // goes to the eruption, which has the scale ramp, and fade to the flash, which has the
    // translucency ramp.
    PoofEmitterDesc* flashNode =
        node(flash, node(eruption, shardNode, shardNode, nullptr, {}, Forces{grow}), nullptr, nullptr, {},
             Forces{fade});

    PoofParticleDesc* quake = carrier(b.source, 60);
    quake->shockAmplitude1 = 8.0f;
    quake->shockAmplitude2 = 0.5f;
    quake->shockSteps = 100;
    unattachedSound(*quake, "Spell 8T Armageddon", "Spell Pitch 1");
    PoofEmitterDesc* quakeNode = node(quake, nullptr, nullptr, flashNode, Forces{shock});

    castingFlourish(c, SpellEffectContext::Ether, 8, true, true);
    // The same 60 is given to the quake's carrier; the root carrier gets 90 and so outlasts it.
    c.flourishTicks = 60;
    return keep(c, Poof::startEffect(node(carrier(b.source, 90, b.sourcePoint), quakeNode)));
}

} // namespace spelleffects
