// World effects 6 (fire), 7 (spread flames), 8 (smoke column) and 10 (fire burst).
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/world/WorldEffectBuild.h"
#include "effects/world/detail/WorldEffectCases.h"

using namespace effectbuild;
using poofitems::live;
using poofitems::shown;

namespace {

// One row of settings per fire size, where bound is the smallest p2 that selects the row. lowPull
// and highPull are heights above the source point at which flames and sparks are drawn together,
// and they also set the reach of those pulls.
struct FireTier {
    float bound;
    int flameLife, lifeJitter;
    float scaleJitter;
    int sparkLife;
    float flameScale;
    int lowPull;
    float pullStrength, sparkScale;
    int sparkHeight;
    float sparkRadius;
    int highPull, lightRadius;
};

// Rows must run from the largest bound down, because the first fit wins, and the last bound is low
// enough to catch a size not given. fire() recognises the smallest tier by the address of row 7,
// so adding or removing a row means changing that index too.
constexpr FireTier fireTiers[] = {
    {500, 30, 8, 1.8f, 50, 4.0f, 800, 6.0f, 4.0f, 200, 200.0f, 3000, 1000},
    {300, 30, 8, 1.2f, 50, 3.0f, 800, 6.0f, 3.0f, 200, 150.0f, 3000, 800},
    {170, 30, 8, 0.8f, 50, 2.5f, 500, 3.0f, 2.5f, 200, 30.0f, 2000, 500},
    {90, 20, 8, 0.8f, 40, 2.0f, 220, 0.8f, 2.0f, 100, 20.0f, 1200, 400},
    {40, 15, 3, 0.4f, 30, 1.0f, 150, 0.8f, 1.0f, 60, 8.0f, 800, 400},
    {20, 10, 3, 0.2f, 25, 0.5f, 140, 0.8f, 0.4f, 40, 6.0f, 500, 350},
    {8, 15, 3, 0.05f, 30, 0.2f, 70, 0.8f, 0.2f, 25, 4.0f, 100, 350},
    {-1e30f, 12, 3, 0.03f, 10, 0.15f, 50, 0.8f, 0.1f, 18, 2.0f, 80, 300},
};

// Returns the first row whose bound does not exceed the size: 100 passes over 500, 300 and 170 and
// takes the 90 row. The result refers into the table itself, which lets a caller compare addresses
// to learn which row was picked.
template <typename Row, std::size_t N>
const Row& tierOf(const Row (&rows)[N], float size)
{
    for (const Row& row : rows)
        if (size >= row.bound)
            return row;
    return rows[N - 1];
}

// The pull point is worked out once, from the point as it stands at the call, so any correction to
// the source point has to come before this.
PoofForce* pullAt(const Vector3& at, int height, int radius, float strength, int maxSpeed)
{
    PoofForce* f = force(Attract, strength);
    f->position = at + Vector3(0, 0, static_cast<float>(height));
    f->radius = radius;
    f->innerRadius = -1;
    f->maxSpeed = maxSpeed;
    return f;
}

// Starts the particle at 255, the same value the callers' curves begin with, so there is no jump
// on the first step. Callers also list an ItemTranslucencyRamp force on the node to go with the
// curve.
void fadeCurve(PoofParticleDesc& p, std::initializer_list<std::uint8_t> values)
{
    p.transparency = 255;
    evenCurve(p, p.itemTranslucencyRamp, values);
}

} // namespace

namespace worldeffects {

// Builds two separate effects: a main carrier that sheds flames and holds the light, and a spark
// carrier reached through a short-lived starter. Size p2 picks the tier, p6 is the burning time
// with -1 for endless, and p4, p8 and p9 change how the flames look.
PoofEmitter* fire(WorldEffectParameters& b)
{
    PoofWorld& world = PoofWorld::get();
    const float p2 = b[2];
    const FireTier& tier = tierOf(fireTiers, p2);
    const bool lowest = &tier == &fireTiers[7];
    // Sizes under 8, including one not given, still spread their flames over a radius of 3.
    const float size = p2 < 8.0f ? 3.0f : p2;
    const int p4 = trunc(b[4]);
    const int p5 = trunc(b[5]);
    const int p6 = trunc(b[6]);
    const int p8 = trunc(b[8]);
    // A p7 of exactly 1 forces the light on. Any other nonzero whole part, including the -1 of a
    // word not given, lights the fire only while the flames keep their standard type; 0 leaves it
    // dark.
    const bool light = b[7] == 1.0f || (trunc(b[7]) != 0 && p4 <= 0 && p8 == -1);
    const float flameScale = b[9] != -1.0f ? b[9] : tier.flameScale;

    // With no bone chosen, the fire moves to the mesh's attach point if there is one. This must
    // precede the pulls and the carriers, since they all read sourcePoint as they are built.
    if (p5 < 0 && shown(b.source))
        if (auto at = world.meshAttachPoint(b.source.get(), 50, 0))
            b.sourcePoint = *at;

    PoofForceRef* rise = use(force(Gravity, -0.25f));
    PoofForceRef* shorten = use(force(ReduceLifespanByParent, 20.0f));
    PoofForceRef* highPull = use(pullAt(b.sourcePoint, tier.highPull, tier.highPull, tier.pullStrength, 10));
    PoofForceRef* lowPull = use(pullAt(b.sourcePoint, tier.lowPull, 2 * tier.lowPull, tier.pullStrength, 10));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* burnDown = use(force(LifespanRamp));
    const bool burns = p6 != -1;
    // The smallest tier adds the shortening force to its particles; the burn-down force joins only
    // when the fire has an end.
    auto birthForces = [&]() -> Forces {
        if (lowest)
            return burns ? Forces{burnDown, shorten} : Forces{shorten};
        return burns ? Forces{burnDown} : Forces{};
    };
    // Ties a carrier to bone p5 of the source, for a shown item only. The instance is set just for
    // the main carrier, and a p10 not given, -1, is raised to instance 0.
    auto attachToBone = [&](PoofParticleDesc& p, bool withInstance) {
        if (p5 >= 0 && shown(b.source)) {
            p.attachItem = b.source;
            p.attachMesh = 1206;
            p.attachBone = p5;
            if (withInstance)
                p.attachInstance = std::max(0, trunc(b[10]));
        }
    };

    PoofParticleDesc* spark = particle();
    spark->lifetime = tier.sparkLife;
    spark->lifetimeJitter = tier.lifeJitter;
    spark->startShape = 3;
    spark->radiusMax = tier.sparkRadius;
    spark->setType(4494);
    spark->setScale(tier.sparkScale);
    spark->scaleJitter = tier.scaleJitter;
    fadeCurve(*spark, {255, 128, 192, 255});
    // The smallest tier lets its sparks rise under weak negative gravity; the larger ones draw
    // them towards the high pull point.
    PoofEmitterDesc* sparkNode =
        node(spark, nullptr, nullptr, nullptr, birthForces(), lowest ? Forces{rise, fade} : Forces{highPull, fade});

    PoofParticleDesc* carrier = particle(b.source);
    carrier->origin = b.sourcePoint + Vector3(0, 0, static_cast<float>(tier.sparkHeight));
    carrier->lifetime = burns ? p6 : Forever;
    // One tick on and three off gives a spark every fourth tick.
    carrier->trailOnTicks = 1;
    carrier->trailOffTicks = 3;
    carrier->setType(Carrier);
    attachToBone(*carrier, false);
    PoofEmitterDesc* carrierNode = node(carrier, nullptr, sparkNode);

    PoofParticleDesc* starter = particle(b.source);
    starter->lifetime = 15;
    starter->setType(Carrier);
    PoofEmitterDesc* starterNode = node(starter, nullptr, nullptr, carrierNode);

    PoofParticleDesc* flame = particle();
    flame->lifetime = tier.flameLife;
    flame->lifetimeJitter = tier.lifeJitter;
    flame->startShape = 3;
    flame->radiusMax = size;
    flame->setType(4493);
    flame->setScale(flameScale);
    flame->scaleJitter = tier.scaleJitter;
    fadeCurve(*flame, {255, 128, 128, 128, 128, 128, 255});
    // The order decides who wins: p4 takes the source item's type and scales its own size by
    // flameScale, then p8, if given, overwrites both type and scale.
    if (p4 > 0 && live(b.source)) {
        flame->setType(b.source.get()->type());
        flame->scale = world.getScale(b.source.get()) * flameScale;
    }
    if (p8 != -1) {
        flame->setType(static_cast<std::uint16_t>(p8));
        flame->setScale(flameScale);
    }
    // Flames born later live shorter, so the fire dies down instead of stopping at once. With p2 =
    // 90 and p6 = 200 the ramp runs from 20 ticks at the start to 0 at tick 200.
    if (burns) {
        flame->childLifespanRamp.add(0, tier.flameLife);
        flame->childLifespanRamp.add(p6, 0);
    }
    PoofEmitterDesc* flameNode =
        node(flame, nullptr, nullptr, nullptr, birthForces(), lowest ? Forces{rise, fade} : Forces{lowPull, fade});

    PoofParticleDesc* fireSpec = particle(b.source);
    fireSpec->essential = 1;
    fireSpec->origin = b.sourcePoint;
    fireSpec->lifetime = burns ? p6 : Forever;
    fireSpec->trailBurst = 5;
    fireSpec->trailInterpolate = 1;
    fireSpec->setType(Carrier);
    if (light) {
        fireSpec->hasLight = 1;
        fireSpec->lightRadius = tier.lightRadius;
        // Type 5435 can reach its blue light only with p7 = 1, because the other way to a light
        // requires p8 to be -1.
        fireSpec->lightColour = p8 == 5435 ? PoofRgb{0, 192, 255} : PoofRgb{241, 166, 27};
    }
    attachToBone(*fireSpec, true);
    PoofEmitterDesc* fireNode = node(fireSpec, nullptr, flameNode);

    PoofEmitter* result = Poof::startEffect(fireNode);
    // Testing for nonzero rather than for 1 matters with negative words: -1 % 2 is -1 in C++, so a
    // p3 not given starts the sparks as well. The caller receives only the flame emitter.
    if (trunc(b[3]) % 2 != 0)
        Poof::startEffect(starterNode);
    return result;
}

// Covers a flat box, p2 by p3 with no height, with flames of one fixed size rather than choosing a
// tier. Here p5 is the burning time, p6 the light switch and p7 the type override.
PoofEmitter* spreadFlames(WorldEffectParameters& b)
{
    const int p4 = trunc(b[4]);
    const int burning = trunc(b[5]);
    const int p7 = trunc(b[7]);
    // Unlike in fire(), no value forces the light on: a changed flame type through p4 or p7 always
    // leaves it out. A p6 not given counts as on.
    const bool light = trunc(b[6]) != 0 && p4 <= 0 && p7 == -1;
    PoofForce* riseForce = force(Gravity, -0.8f);
    PoofForceRef* rise = use(riseForce);
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* burnDown = use(force(LifespanRamp));

    PoofParticleDesc* flame = particle();
    flame->lifetime = 20;
    flame->lifetimeJitter = 8;
    flame->startShape = 1;
    flame->boxExtent = Vector3(b[2], b[3], 0);
    flame->setType(4493);
    if (p4 > 0 && live(b.source)) {
        flame->setType(b.source.get()->type());
        flame->scale = PoofWorld::get().getScale(b.source.get());
    }
    // Coming after the item's look, p7 replaces its type and returns the scale to 1.
    if (p7 != -1) {
        flame->setType(static_cast<std::uint16_t>(p7));
        flame->setScale(1.0f);
    }
    flame->scaleJitter = 0.8f;
    fadeCurve(*flame, {255, 128, 128, 128, 128, 128, 255});
    // Lifetimes given to new flames shrink from 20 ticks to 0 over the burning time, as in fire().
    if (burning != -1) {
        flame->childLifespanRamp.add(0, 20);
        flame->childLifespanRamp.add(burning, 0);
    }
    PoofEmitterDesc* flameNode =
        node(flame, nullptr, nullptr, nullptr, burning != -1 ? Forces{burnDown} : Forces{}, Forces{rise, fade});

    PoofParticleDesc* fireSpec = particle(b.source);
    fireSpec->essential = 1;
    fireSpec->origin = b.sourcePoint;
    fireSpec->lifetime = burning != -1 ? burning : Forever;
    fireSpec->trailBurst = 5;
    fireSpec->setType(Carrier);
    if (light) {
        fireSpec->hasLight = 1;
        fireSpec->lightColour = {241, 166, 27};
        fireSpec->lightRadius = 800;
    }
    return Poof::startEffect(node(fireSpec, nullptr, flameNode));
}

// Sends up smoke without flame or light: p2 picks the tier and p5 is the duration, -1 meaning
// endless.
PoofEmitter* smokeColumn(WorldEffectParameters& b)
{
    struct SmokeTier {
        float bound, scale, scaleJitter;
        int pullHeight, lifetime, lifeJitter;
    };
    // Needs the same descending order and catch-all last row as the fire table, since it goes
    // through the same lookup.
    static constexpr SmokeTier tiers[] = {
        {500, 4.0f, 1.8f, 800, 100, 16}, {300, 3.0f, 1.2f, 800, 100, 16}, {170, 2.5f, 0.8f, 500, 100, 16},
        {90, 2.0f, 0.8f, 220, 80, 16},   {40, 1.0f, 0.4f, 150, 60, 6},    {20, 0.5f, 0.2f, 140, 50, 6},
        {8, 0.2f, 0.05f, 70, 40, 6},     {-1e30f, 0.15f, 0.03f, 50, 30, 6}};
    const float p2 = b[2];
    const SmokeTier& tier = tierOf(tiers, p2);
    const int duration = trunc(b[5]);
    // The radius is a tenth larger than the height, so the source point lies inside the pull: at
    // height 800 the reach is 880.
    PoofForceRef* pull =
        use(pullAt(b.sourcePoint, tier.pullHeight, trunc(static_cast<float>(tier.pullHeight) * 1.1f), 1.0f, 7));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* burnDown = use(force(LifespanRamp));

    PoofParticleDesc* smoke = particle();
    smoke->lifetime = tier.lifetime;
    smoke->lifetimeJitter = tier.lifeJitter;
    smoke->startShape = 3;
    smoke->radiusMax = p2 < 8.0f ? 3.0f : p2;
    smoke->setType(4494);
    smoke->setScale(tier.scale);
    smoke->scaleJitter = tier.scaleJitter;
    fadeCurve(*smoke, {255, 128, 192, 255});
    PoofEmitterDesc* smokeNode =
        node(smoke, nullptr, nullptr, nullptr, duration != -1 ? Forces{burnDown} : Forces{}, Forces{pull, fade});

    PoofParticleDesc* carrier = particle(b.source);
    carrier->essential = 1;
    carrier->origin = b.sourcePoint;
    carrier->lifetime = duration != -1 ? duration : Forever;
    carrier->trailOnTicks = 1;
    carrier->trailOffTicks = 3;
    carrier->setType(Carrier);
    return Poof::startEffect(node(carrier, nullptr, smokeNode));
}

// Repeats a short burst of 20 particles at the source point for a time looked up from p3, each
// burst bringing its own light and sound.
PoofEmitter* fireBurst(WorldEffectParameters& b)
{
    float radius = b[2];
    // Radii above 170 are cut to 170, and the value 1 is read as a radius of 3.
    if (radius > 170.0f)
        radius = 170.0f;
    if (radius == 1.0f)
        radius = 3.0f;
    int length = 4;
    const float p3 = b[3];
    const std::pair<float, int> lengths[] = {{8, 8}, {20, 12}, {40, 16}, {90, 20}, {170, 24}, {300, 28}, {500, 32}};
    // p3 must equal a listed code exactly; there is no nearest match. A p3 of 90 gives 20 ticks,
    // while 100, or none given, keeps the default of 4.
    for (const auto& [code, ticks] : lengths)
        if (p3 == code)
            length = ticks;

    PoofParticleDesc* burst = particle();
    burst->essential = 1;
    burst->lifetime = 15;
    burst->startShape = 2;
    burst->radiusMax = radius;
    burst->setType(4253);
    burst->setScale(2.0f);
    burst->scaleJitter = 0.5f;
    burst->birthCount = 20;
    burst->hasLight = 1;
    burst->lightColour = {241, 166, 27};
    burst->lightRadius = 800;
    burst->lightColorRamp.add(0, {241, 166, 27});
    burst->lightColorRamp.add(4, {255, 241, 100});
    // The last key sits at the burst's lifetime of 15, so a change to one calls for the same
    // change to the other.
    burst->lightColorRamp.add(15, {131, 60, 11});
    burst->sound = PoofSpellSounds::templateNamed("Spell 3F Fireball");
    burst->soundCategory = PoofSpellSounds::categoryNamed("Spell Strike 1");
    PoofEmitterDesc* burstNode = node(burst, nullptr, nullptr, nullptr, {}, Forces{use(force(LightColorRamp))});

    PoofParticleDesc* carrier = particle(b.source);
    carrier->origin = b.sourcePoint;
    carrier->lifetime = length;
    // One tick on and one off means a burst every second tick, so a length of 20 gives about ten.
    carrier->trailOnTicks = 1;
    carrier->trailOffTicks = 1;
    carrier->setType(Carrier);
    return Poof::startEffect(node(carrier, nullptr, burstNode));
}

} // namespace worldeffects
