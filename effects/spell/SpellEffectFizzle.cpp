// Spell effect 46: the fizzle of a failed spell, with the flourish of its element.
#include "effects/Poof.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"

#include <cmath>

using namespace effectbuild;
using poofitems::shown;

namespace spelleffects {

namespace {

// In front of the caster NPC at seven tenths of its height; sourcePoint for any other source.
Vector3 fizzlePoint(const SpellEffectParameters& b)
{
    // Every early return below gives this point unchanged: the offsets are applied only once yaw,
    // radius and height are all known.
    Vector3 p = b.sourcePoint;
    const auto yaw = sourceNpcYaw(b);
    if (!yaw || !shown(b.source))
        return p;
    PoofWorld& world = PoofWorld::get();
    const auto radius = world.modelRadius(b.source.get());
    const auto height = world.modelHeight(b.source.get());
    if (!radius || !height)
        return p;
    // The distance is the model's radius plus 30. At yaw 0 with a radius of 20, x stays and y
    // grows by 50; a height of 75 raises z by 52, as the fraction of 52.5 is dropped.
    p.x -= static_cast<float>(trunc(std::sin(*yaw) * (*radius + 30.0f)));
    p.y += static_cast<float>(trunc(std::cos(*yaw) * (*radius + 30.0f)));
    p.z += static_cast<float>(trunc(0.7f * *height));
    return p;
}

} // namespace

// The puffs do not appear at once: an invisible point waits 30 ticks and releases 20 of them when
// it dies.
PoofEmitter* fizzle(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofParticleDesc* puff = particle();
    puff->lifetime = 12;
    puff->lifetimeJitter = 5;
    puff->startShape = 2;
    puff->radiusMin = 0;
    puff->radiusMax = 20;
    puff->speed = 8;
    puff->speedJitter = 3;
    puff->setScale(0.5f);
    puff->scaleJitter = 0.3f;
    puff->transparency = 0;
    evenCurve(*puff, puff->itemTranslucencyRamp, {0, 255});
    puff->setType(4494);
    PoofEmitterDesc* puffNode = node(puff, nullptr, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* point = particle();
    point->lifetime = 30;
    point->origin = fizzlePoint(b);
    point->setType(Carrier);
    point->deathCount = 20;
    const int element = b.p[0];
    // The request starts with no element, and the first parameter word fills it in only if it
    // names one. A value such as 9 leaves it at None, so createSpellEffect adds no flourish while
    // the puffs still play.
    castingFlourish(c, SpellEffectContext::None, 2, true, true);
    if (element >= SpellEffectContext::Earth && element <= SpellEffectContext::Ether)
        c.flourishElement = static_cast<std::uint16_t>(element);
    return keep(c, Poof::startEffect(node(point, nullptr, nullptr, puffNode)));
}

} // namespace spelleffects
