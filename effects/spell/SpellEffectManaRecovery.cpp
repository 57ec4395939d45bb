// Spell effect 39 (also asked for as 139): the restoration's glow. Every variant builds the same;
// the source item glows violet while an aura hung on its torso carries two spirals of rising motes.
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

using namespace effectbuild;
using poofitems::shown;

namespace spelleffects {

namespace spelleffectmanarecovery {

constexpr std::uint16_t AuraMesh = 2796;

// The motes of both spirals: a disc of radius 200 and 80 high, drifting up and swirling.
PoofParticleDesc* mote(PoofParticleDesc* p, int lifetime, int jitter)
{
    p->lifetime = lifetime;
    p->lifetimeJitter = jitter;
    p->setScale(1.5f);
    p->scaleJitter = 0.4f;
    p->startShape = 3;
    p->radiusMin = 200;
    p->radiusMax = 200;
    p->boxExtent = Vector3(0, 0, 80);
    p->speedJitter = 5;
    p->frameCount = 3;
    p->frameTypes[0] = 4526;
    p->frameTypes[1] = 4527;
    p->frameTypes[2] = 4528;
    p->randomFrame = 1;
    return p;
}

// A carrier that trails one child every off + 1 ticks for 80 ticks.
PoofParticleDesc* spiral(PoofParticleDesc* p, int offTicks)
{
    p->lifetime = 80;
    p->setType(Carrier);
    p->trailBurst = 1;
    p->trailOnTicks = 1;
    p->trailOffTicks = offTicks;
    return p;
}

} // namespace spelleffectmanarecovery

PoofEmitter* manaRecovery(SpellEffectParameters& b, SpellEffectContext& c)
{
    // Asked for at an item the target point is (0, 0, 0): the points below are then offsets.
    Vector3 at = b.targetPoint;
    if (shown(b.target))
        if (auto height = PoofWorld::get().modelHeight(b.target.get()))
            at.z += *height * 0.5f;

    PoofForceRef* swirl = use(swirlForce(5.0f, 80.0f));
    PoofForceRef* rise = use(force(Gravity, -0.2f));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tint = use(force(ItemColorRamp));

    PoofParticleDesc* firstMote = spelleffectmanarecovery::mote(particle(), 110, 15);
    setLight(*firstMote, 99, 32, 132, 300);
    setSound(*firstMote, "Spell 5W Full Heal", "Spell FX 2");
    PoofEmitterDesc* firstMoteNode = node(firstMote, nullptr, nullptr, nullptr, {}, Forces{rise, swirl});

    PoofParticleDesc* firstSpiral = spelleffectmanarecovery::spiral(particle(b.source), 15);
    firstSpiral->origin = at + Vector3(0, 0, 50);
    PoofEmitterDesc* firstSpiralNode = node(firstSpiral, nullptr, firstMoteNode);

    PoofEmitterDesc* secondMoteNode =
        node(spelleffectmanarecovery::mote(particle(b.source), 90, 10), nullptr, nullptr, nullptr, {}, Forces{rise, swirl});

    PoofEmitterDesc* secondSpiralNode =
        node(spelleffectmanarecovery::spiral(particle(), 4), firstSpiralNode, secondMoteNode, nullptr, {}, {}, {}, Forces{swirl});

    PoofParticleDesc* aura = particle(b.source);
    aura->lifetime = 80;
    aura->relativeToParent = 0;
    aura->origin = at;
    aura->setScale(2.0f);
    aura->transparency = 255;
    aura->itemTranslucencyRamp.add(0, 255);
    aura->itemTranslucencyRamp.add(15, 128);
    aura->itemTranslucencyRamp.add(65, 128);
    aura->itemTranslucencyRamp.add(80, 255);
    setSound(*aura, "Spell 5W Full Heal", "Spell FX 1");
    aura->soundUnattached = 1;
    aura->attachItem = b.source;
    aura->attachMesh = spelleffectmanarecovery::AuraMesh;
    aura->attachBone = PoofSpellSounds::boneNamed("TORSO");
    PoofEmitterDesc* auraNode = node(aura, secondSpiralNode, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* glow = particle(b.source);
    glow->needsSourceItem = 1;
    glow->moving = 0;
    glow->keepItem = 1;
    glow->essential = 1;
    glow->lifetime = 80;
    glow->setType(Carrier);
    glow->itemColorRamp.add(0, Vector3(1, 1, 1));
    glow->itemColorRamp.add(40, Vector3(3.75f, 1.21f, 5.0f));
    glow->itemColorRamp.add(80, Vector3(1, 1, 1));
    return keep(c, Poof::startEffect(node(glow, auraNode, nullptr, nullptr, {}, Forces{tint})));
}

} // namespace spelleffects
