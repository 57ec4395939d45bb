// World effects 21 to 29 (styled auras around an item) and 31 (a swirl about a head).
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/world/WorldEffectBuild.h"
#include "effects/world/detail/WorldEffectCases.h"

#include <strings.h>

using namespace effectbuild;

namespace worldeffectauras {

// Answers a bare force, so each caller wraps it with use() once and can then hand that one
// reference to several nodes.
PoofForce* whirl(std::uint8_t kind, int radius, int inner, float band, float strength, float twist)
{
    PoofForce* f = force(kind, strength);
    f->radius = radius;
    f->innerRadius = inner;
    f->vector.z = band;
    f->paramsA.z = twist;
    return f;
}

// Six even keys leave five equal spans, and only the first and last change the value. With a
// lifetime of 40 each span is 8: the ramp goes from 255 to 1 by 8, holds, and returns to 255
// between 32 and 40.
void sixKeyFade(PoofParticleDesc& p)
{
    evenCurve(p, p.itemTranslucencyRamp, {255, 1, 1, 1, 1, 255});
}

} // namespace worldeffectauras

namespace worldeffects {

// Works from the inside out: the switch shapes the particle p and picks its forces, then a carrier
// that follows b.source sheds that node as its trail. b[2] sets a width or radius; b[3] is a
// height, except that style 21 takes it as the minimum radius and style 29 ignores it. The answer
// is null although the effect has started.
PoofEmitter* aura(int effect, WorldEffectParameters& b, const WorldEffectStyle& s)
{
    const float p2 = b[2];
    const float p3 = b[3];
    PoofForce* followForce = force(SnapToItem);
    followForce->item = b.source;
    PoofForceRef* follow = use(followForce);
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    auto styled = [&] {
        PoofParticleDesc* p = particle();
        p->scale = s.itemScale;
        p->scaleJitter = 0.3f;
        s.applyFrames(*p);
        return p;
    };
    PoofParticleDesc* p = styled();
    Forces tick{};
    Forces carried{};
    // Pause in the carrier's trail after each tick of shedding: 2 gives one shedding tick in
    // three, 1 gives one in two and 3 one in four.
    int offTicks = 2;
    PoofEmitterDesc* trailNode = nullptr;
    switch (effect) {
    case 21:
        p->lifetime = 8;
        p->lifetimeJitter = 3;
        p->startShape = 2;
        p->radiusMin = p3;
        p->radiusMax = p2;
        p->speed = 10;
        p->speedJitter = 5;
        tick = {use(force(Gravity, 1.0f)), use(force(Friction, 0.3f))};
        offTicks = 1;
        break;
    case 22: {
        p->lifetime = 7;
        p->lifetimeJitter = 3;
        p->startShape = 1;
        p->boxExtent = Vector3(p2, p2, p3);
        p->speedJitter = p2 * 0.2f;
        PoofForce* pullForce = force(Attract, 10.0f);
        // The pull reaches twice b[2]: at 25 the radius is 50, while the speed jitter above is 5.
        pullForce->radius = trunc(p2 * 2);
        pullForce->innerRadius = -1;
        pullForce->maxSpeed = 20;
        PoofForceRef* pull = use(pullForce);
        tick = {pull};
        // The same reference goes to the particles and to the carrier's carried forces, so both
        // work from one PoofForce.
        carried = {pull};
        offTicks = 3;
        break;
    }
    case 23:
        p->lifetime = 30;
        p->startShape = 1;
        p->boxExtent = Vector3(p2, p2, p3);
        p->speedJitter = 2;
        p->transparency = 255;
        // These keys are fixed times that end at the lifetime of 30, so a changed lifetime needs
        // them moved with it.
        p->itemTranslucencyRamp.add(0, 255);
        p->itemTranslucencyRamp.add(5, 1);
        p->itemTranslucencyRamp.add(25, 1);
        p->itemTranslucencyRamp.add(30, 255);
        tick = {use(force(Gravity, 1.0f)), use(force(Friction, 0.3f)), fade};
        offTicks = 3;
        break;
    case 24:
        p->lifetime = 40;
        p->lifetimeJitter = 5;
        p->startShape = 3;
        p->radiusMax = p2 * 0.5f;
        p->boxExtent.z = p3;
        worldeffectauras::sixKeyFade(*p);
        tick = {fade};
        break;
    case 25: {
        // The lifetime is b[3] divided by the rise, so the columns climb equally far at different
        // speeds. With b[3] at 180 they live 45, 30 and 20, and 4 * 45, 6 * 30 and 9 * 20 all come
        // to 180, before the jitter of 5.
        auto column = [&](float rise, int lifetime) {
            PoofParticleDesc* c = styled();
            c->startShape = 3;
            c->radiusMax = p2 * 0.5f;
            c->lifetimeJitter = 5;
            c->velocity = Vector3(0, 0, rise);
            c->lifetime = lifetime;
            worldeffectauras::sixKeyFade(*c);
            return c;
        };
        PoofEmitterDesc* slow = node(column(4, trunc(p3 * 0.25f)), nullptr, nullptr, nullptr, {}, Forces{fade});
        PoofEmitterDesc* middle = node(column(6, trunc(p3 / 6)), nullptr, nullptr, nullptr, {}, Forces{fade});
        PoofEmitterDesc* fast = node(column(9, trunc(p3 / 9)), nullptr, nullptr, nullptr, Forces{fade});
        // A second, short-lived carrier spreads the columns over time: the main carrier sheds it,
        // and it releases the fast column at birth, the middle one along its trail and the slow
        // one when it dies.
        PoofParticleDesc* middleCarrier = particle(b.source);
        middleCarrier->lifetime = 5;
        middleCarrier->setType(Carrier);
        middleCarrier->trailStartsOn = 0;
        middleCarrier->trailOnTicks = 1;
        middleCarrier->trailOffTicks = 2;
        trailNode = node(middleCarrier, fast, middle, slow);
        break;
    }
    case 26:
        p->lifetime = 40;
        p->lifetimeJitter = 5;
        p->startShape = 1;
        p->boxExtent = Vector3(p2, p2, p3);
        worldeffectauras::sixKeyFade(*p);
        tick = {fade};
        break;
    case 27: {
        p->lifetime = 40;
        p->lifetimeJitter = 5;
        p->startShape = 3;
        p->radiusMax = p2;
        p->boxExtent.z = p3;
        worldeffectauras::sixKeyFade(*p);
        PoofForceRef* twister = use(worldeffectauras::whirl(Twister, trunc(p2), trunc(p2 - 1), p3 * 2, 10.0f, 50.0f));
        tick = {twister, fade};
        carried = {twister};
        break;
    }
    case 28: {
        p->lifetime = 80;
        p->startShape = 3;
        p->radiusMax = p2;
        p->boxExtent.z = p3;
        worldeffectauras::sixKeyFade(*p);
        // Truncation comes after the 5 percent margin, so b[2] at 50 gives a radius of 52, just
        // outside the start radius.
        PoofForceRef* vortex = use(worldeffectauras::whirl(Vortex, trunc(p2 * 1.05f), -1, p3 * 2, 2.0f, 10.0f));
        tick = {vortex, fade};
        carried = {vortex};
        break;
    }
    default: // 29
        p->lifetime = 40;
        p->lifetimeJitter = 5;
        p->startShape = 2;
        p->radiusMin = p2;
        worldeffectauras::sixKeyFade(*p);
        tick = {fade};
        break;
    }
    // Style 25 has already built its own trail node.
    if (!trailNode)
        trailNode = node(p, nullptr, nullptr, nullptr, {}, tick);

    PoofParticleDesc* carrier = particle(b.source);
    carrier->essential = 1;
    carrier->lifetime = Forever;
    carrier->origin = b.sourcePoint;
    carrier->setType(Carrier);
    carrier->trailOnTicks = 1;
    carrier->trailOffTicks = offTicks;
    Poof::startEffect(node(carrier, nullptr, trailNode, nullptr, {}, Forces{follow}, {}, carried));
    return nullptr;
}

// Starts the effect and answers null, as aura does, but the carrier is attached to the head bone
// instead of following through a SnapToItem force. Carrier and particles both bear the effect id
// from b[5].
PoofEmitter* headSwirl(WorldEffectParameters& b, const WorldEffectStyle& s)
{
    const int effectId = trunc(b[5]);
    const char* language = PoofWorld::get().language();
    // Comparing three characters takes in the terminator, so "BR" matches but a longer name such
    // as "bra" does not. A null language counts as no match.
    const bool br = language && strncasecmp(language, "br", 3) == 0;
    const float p2 = b[2];
    const float p3 = b[3];
    // With b[2] at 10 the radius is 80 and the inner radius 9.
    PoofForceRef* swirl = use(worldeffectauras::whirl(Twister, trunc(p2 * 8.05f), trunc(p2 - 1), p3 * 2, 120.0f, 50.0f));

    PoofParticleDesc* particleSpec = particle();
    particleSpec->effectId = effectId;
    particleSpec->scale = s.itemScale;
    particleSpec->scaleJitter = 0.3f;
    particleSpec->startShape = 3;
    particleSpec->radiusMin = 1.0f;
    particleSpec->radiusMax = p2;
    particleSpec->boxExtent.z = p3;
    particleSpec->randomFrame = 1;
    if (br) {
        particleSpec->lifetime = 5;
        particleSpec->frameCount = s.particleTypeCount;
        for (int i = 0; i < 10; ++i)
            particleSpec->frameTypes[i] = s.particleTypes[i];
    } else {
        particleSpec->lifetime = Forever;
        particleSpec->frameCount = 3;
        particleSpec->frameTypes[0] = 327;
        particleSpec->frameTypes[1] = 328;
        particleSpec->frameTypes[2] = 329;
    }
    PoofEmitterDesc* swirlNode = node(particleSpec, nullptr, nullptr, nullptr, {}, Forces{swirl});

    PoofParticleDesc* carrier = particle(b.source);
    carrier->essential = 1;
    carrier->effectId = effectId;
    carrier->lifetime = Forever;
    carrier->origin = b.sourcePoint;
    carrier->setType(Carrier);
    carrier->attachItem = b.source;
    carrier->attachMesh = 1206;
    carrier->attachBone = PoofSpellSounds::boneNamed("HEAD");
    if (br) {
        carrier->trailBurst = 2;
        carrier->trailInterpolate = 1;
    } else {
        carrier->trailOnTicks = 1;
        carrier->trailOffTicks = 5;
    }
    Poof::startEffect(node(carrier, nullptr, swirlNode, nullptr, {}, {}, {}, Forces{swirl}));
    return nullptr;
}

// Answers the emitter, unlike the two functions above, and the rider's lifetime is Forever. The
// particle starts at the given point, and the SnapToItem force then ties it to the item each tick.
PoofEmitter* carriedParticle(int type, const ItemHandle& item, const Vector3& at)
{
    PoofForce* followForce = force(SnapToItem);
    followForce->item = item;
    PoofParticleDesc* rider = particle(item);
    rider->essential = 1;
    rider->lifetime = Forever;
    rider->origin = at;
    rider->setType(type);
    return Poof::startEffect(node(rider, nullptr, nullptr, nullptr, {}, Forces{use(followForce)}));
}

} // namespace worldeffects
