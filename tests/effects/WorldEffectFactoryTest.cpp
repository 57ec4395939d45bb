/*
 * Builds world effects by number through the factory entry points for a point, a pair of points or
 * an item, then checks the emitters, descriptions and forces that come out. Parameters travel as
 * twelve floats, which a Words value fills from pairs of one-based word number and value. Each
 * test sets up its own PoofTestWorld for items, tints, bones and ticks, while the emitters
 * themselves live in the static Poof table. That table is shared state, so the loops over a Case
 * table that build emitters call Poof::freeAll and then Poof::initStatics before each build;
 * without this, counts and slots would carry over from the row before.
 */
#include "effects/world/WorldEffectFactory.h"

#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace worldeffectfactorytest {

// Scans the pairs in order, so the first pair wins if a word number is given twice. With {{2,
// 100}}, asking for 2 gives 100 and asking for 3 falls through to -1.
float words(std::initializer_list<std::pair<int, float>> given, int n)
{
    for (const auto& [word, value] : given)
        if (word == n)
            return value;
    return -1.0f;
}

// The twelve parameter words as a plain array, ready to pass to the factory as a float pointer. An
// empty list is valid and leaves all twelve at -1.
struct Words {
    float p[12];
    // Not being explicit, this constructor lets a braced list in a Case row or an atPoint call
    // turn into Words by itself.
    Words(std::initializer_list<std::pair<int, float>> given)
    {
        // Word numbers start at 1 and the array at 0, so word 2 lands in p[1]. A pair numbered
        // outside 1 to 12 is never asked for and has no effect.
        for (int n = 1; n <= 12; ++n)
            p[n - 1] = words(given, n);
    }
};

// Mind the argument order: the variant comes last here but second in the factory call. The default
// point (100, 200, 0) is relied on by the smoke test, which expects its pull right above it. The
// pointer handed on is into the by-value w and is good only until this function returns.
PoofEmitter* atPoint(int effect, Words w, const Vector3& at = {100, 200, 0}, int variant = 0)
{
    return createWorldEffectAtPoint(effect, variant, at, w.p);
}

// Follows emitter, spec, trail child and particle, giving null as soon as the emitter, its spec or
// the trail child is missing. Tests use it because the returned emitter is often just the carrier,
// and the flames, smoke or burst are described one level down.
PoofParticleDesc* trailParticle(PoofEmitter* e)
{
    return e && e->spec && e->spec->trailChild ? e->spec->trailChild->particle : nullptr;
}

// Six ticks on, a flame of the fire has risen; the ticks after them, the fire and its flames are gone.
void expectFlamesRiseAndBurnOut(PoofTestWorld& world, const PoofEmitter* fire, int ticks)
{
    world.tick(6);
    // Starting from 0 means that flames still at ground level, or no flames at all, leave the
    // value at 0 and fail the strict comparison below.
    float highest = 0;
    for (PoofEmitter* e : PoofTestWorld::activeEmitters())
        if (e != fire)
            highest = std::max(highest, e->position.z);
    EXPECT_GT(highest, 0.0f) << "the pull draws the flames up";
    // The caller's ticks must outlast what is left of the fire plus the life of its last flame. A
    // fire of 12 ticks with flames of 15 needs about 27 in all, well within 6 + 80.
    world.tick(ticks);
    // The count covers the whole table, so a caller must have no other effect running, least of
    // all one that lives for ever.
    EXPECT_EQ(Poof::activeCount(), 0) << "the fire burnt out and its last flames are gone";
}

TEST(WorldEffectStyle, KindsColoursAndTints)
{
    PoofTestWorld world;
    Item* source = world.makeItem(4321);
    world.scales[source] = Vector3(2, 2, 2);
    struct Case {
        float p1, p4;
        Vector3 factors;
        std::int32_t translucency;
        int kind;
        std::uint16_t firstType;
        PoofRgb colour;
        Vector3 itemTint, pulseTint, itemScale;
        std::uint8_t on, off;
    };
    // A p1 of 5.9 is cut to kind 5, while -1 and 7 both end up with type 4222 and a black style
    // colour. The row with p4 = 1 takes type 4321 and scale 2 from the source, but not its tint or
    // translucency. The row with factors 10, 0.5, 0.5 and no p4 does the reverse: it takes the
    // tint and the translucency 6, but keeps scale 1 and type 4383.
    const Case cases[] = {
        {5.9f, -1, {1, 1, 1}, 0, 5, 4526, {206, 65, 231}, {1, 1, 1}, {0, 0, 5}, {1, 1, 1}, 0, 255},
        {-1, -1, {1, 1, 1}, 0, -1, 4222, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0, 255},
        {3, 0, {1, 1, 1}, 0, 3, 4257, {241, 166, 27}, {1, 1, 1}, {5, 0, 0}, {1, 1, 1}, 0, 255},
        {2, 1, {2, 0.5f, 1}, 5, 2, 4321, {181, 255, 255}, {1, 1, 1}, {0, 5, 5}, {2, 2, 2}, 0, 255},
        {2, -1, {10, 0.5f, 0.5f}, 6, 2, 4383, {181, 255, 255}, {10, 0.5f, 0.5f}, {1, 1, 1}, {1, 1, 1}, 6, 0},
        {7, -1, {1, 1, 1}, 0, 7, 4222, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0, 255},
    };
    for (const Case& c : cases) {
        // One source serves all the rows, so its tint and property 32 are written again for each
        // row; otherwise a row would see the values of the one before.
        world.tints[source] = c.factors;
        world.properties[{source, 32}] = c.translucency;
        WorldEffectParameters block;
        block.source = ItemHandle(source);
        block.p[0] = c.p1;
        block.p[3] = c.p4;
        WorldEffectStyle s;
        s.prepare(block);
        SCOPED_TRACE(testing::Message() << "p1 " << c.p1 << " p4 " << c.p4);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.particleTypes[0], c.firstType);
        EXPECT_EQ(s.styleColour, c.colour);
        EXPECT_EQ(s.itemTint, c.itemTint);
        EXPECT_EQ(s.pulseTint, c.pulseTint);
        EXPECT_EQ(s.itemScale, c.itemScale);
        // The row with p1 = -1 expects kind -1 and skips this block, so its on and off values are
        // never compared.
        if (c.kind >= 1) {
            EXPECT_EQ(s.itemTranslucency, c.on);
            EXPECT_EQ(s.itemTranslucencyOff, c.off);
        }
    }
}

TEST(WorldEffectFactory, NumbersWithoutACaseBuildNothing)
{
    PoofTestWorld world;
    // These numbers are asked for at a point. Some of them, such as 12 and 47, do build an emitter
    // when they are given an item instead.
    for (int effect : {0, -3, 4, 12, 17, 32, 36, 40, 47, 999, 1000, 1011, 6000, 6002}) {
        EXPECT_EQ(atPoint(effect, {{2, 100}}), nullptr) << effect;
        // Checked after each number and not just at the end, so the message names the first number
        // that leaves a description behind.
        EXPECT_EQ(Poof::descriptionCount(), 0) << effect;
    }
    EXPECT_EQ(world.created, 0);
}

TEST(WorldEffectFactory, FireTiersLightsSparksAndBurningTime)
{
    PoofTestWorld world;
    struct Case {
        Words w;
        int flameLifetime;
        float flameScale, radius;
        int fireLifetime, lightRadius;
        PoofRgb light;
        // Emitters in the table straight after the call: 1 for an even p3, 2 for an odd one. The
        // ungiven -1 has to count as odd too, and in C++ -1 % 2 is -1, so a parity test that
        // compares the remainder with 1 would miss it.
        int started;
    };
    // A word not given is -1: an odd number (sparks) and a non-zero light switch.
    const PoofRgb none{255, 255, 255};
    const PoofRgb orange{241, 166, 27};
    // p2 picks the tier: 500 gives flame scale 4 and light radius 1000, 499.9 drops to 3 and 800,
    // and 7.9 spreads within a radius of 3. p7 = 0 puts the light out, while NaN, which is not
    // equal to 0, leaves it on. With p8 = 4493 the fire stays dark although p7 is 2; with p8 =
    // 5435 the light turns to 0, 192, 255 and p9 = 0.7 becomes the flame scale.
    const Case cases[] = {
        {{{2, 500}}, 30, 4.0f, 500, PoofParticleDesc::Forever, 1000, orange, 2},
        {{{2, 499.9f}, {3, 0}, {7, 1}}, 30, 3.0f, 499.9f, PoofParticleDesc::Forever, 800, orange, 1},
        {{{2, 7.9f}, {3, 3}, {7, 0}}, 12, 0.15f, 3.0f, PoofParticleDesc::Forever, 0, none, 2},
        {{{2, 90}, {6, 10}, {3, 2}, {7, 0}}, 20, 2.0f, 90, 10, 0, none, 1},
        {{{2, 40}, {3, 2}, {7, 2}, {8, 4493}}, 15, 1.0f, 40, PoofParticleDesc::Forever, 0, none, 1},
        {{{2, 40}, {3, 2}, {7, 1}, {8, 5435}, {9, 0.7f}}, 15, 0.7f, 40, PoofParticleDesc::Forever, 400, {0, 192, 255}, 1},
        {{{2, 40}, {3, 2}, {7, std::numeric_limits<float>::quiet_NaN()}}, 15, 1.0f, 40, PoofParticleDesc::Forever, 400, orange, 1},
    };
    for (const Case& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        PoofEmitter* fire = atPoint(6, c.w);
        ASSERT_NE(fire, nullptr);
        SCOPED_TRACE(testing::Message() << "p2 " << c.w.p[1]);
        const PoofParticleDesc& f = *fire->particle();
        const PoofParticleDesc& flame = *trailParticle(fire);
        EXPECT_EQ(f.lifetime, c.fireLifetime);
        EXPECT_EQ(f.trailBurst, 5);
        EXPECT_EQ(f.essential, 1);
        EXPECT_EQ(f.hasLight != 0, c.lightRadius != 0);
        // Colour and radius are compared only for a lit fire, so the colour in the unlit rows is
        // just a filler.
        if (f.hasLight) {
            EXPECT_EQ(f.lightRadius, c.lightRadius);
            EXPECT_EQ(f.lightColour, c.light);
        }
        EXPECT_EQ(flame.lifetime, c.flameLifetime);
        EXPECT_FLOAT_EQ(flame.scale.x, c.flameScale);
        EXPECT_FLOAT_EQ(flame.radiusMax, c.radius);
        EXPECT_EQ(flame.itemTranslucencyRamp.count, 7);
        EXPECT_EQ(flame.curvesOverLifetime, 1);
        EXPECT_EQ(Poof::tableCount(), c.started) << "the fire, and the spark starter for an odd p3";
        // Only the row with p6 = 10 gets here. A fire with a burning time passes its end on to its
        // flames: a birth force of kind LifespanRamp works with a two-key ramp whose last key sits
        // at tick 10, when the fire itself ends.
        if (c.fireLifetime == 10) {
            EXPECT_EQ(flame.childLifespanRamp.count, 2);
            EXPECT_EQ(flame.childLifespanRamp.times[1], 10);
            ASSERT_NE(fire->spec->trailChild->birthForces[0], nullptr);
            EXPECT_EQ(fire->spec->trailChild->birthForces[0]->force->kind, LifespanRamp);
        }
    }
}

TEST(WorldEffectFactory, FlamesRiseAndTheFireBurnsOut)
{
    PoofTestWorld world;
    // p3 is not given, so sparks are started as well, and they too have to be gone before the
    // active count can reach 0.
    PoofEmitter* fire = atPoint(6, {{2, 40}, {6, 12}, {7, 1}});
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(fire->light, nullptr);
    expectFlamesRiseAndBurnOut(world, fire, 80);
}

TEST(WorldEffectFactory, MissilesFlyForTheirDistanceOrNotAtAll)
{
    PoofTestWorld world;
    // Effect 11 gets its lifetime from the distance: 600 units at 60 a tick make 10 ticks.
    PoofEmitter* far = createWorldEffectBetweenPoints(11, 0, Vector3(0, 0, 0), Vector3(600, 0, 0), Words{{1, 3}}.p);
    ASSERT_NE(far, nullptr);
    // flying() below looks for this description among the active slots, so the check does not
    // depend on what the missile's slot holds once the missile has ended.
    const PoofEmitterDesc* missileNode = far->spec;
    EXPECT_EQ(far->lifetime, 10);
    EXPECT_FLOAT_EQ(far->velocity.x, 60.0f);
    EXPECT_EQ(far->itemType, 4914);
    // Start and target are the same, so there is no direction to normalise. The expected result is
    // lifetime 0 and a default velocity; a NaN from dividing by the zero length would fail the
    // comparison.
    PoofEmitter* still = createWorldEffectBetweenPoints(11, 0, Vector3(5, 5, 5), Vector3(5, 5, 5), Words{}.p);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->lifetime, 0);
    EXPECT_EQ(still->velocity, Vector3());
    PoofEmitter* creatureMissile =
        createWorldEffectBetweenPoints(1004, 0, Vector3(0, 0, 0), Vector3(0, 0, 0), Words{{2, 25}}.p);
    ASSERT_NE(creatureMissile, nullptr);
    EXPECT_EQ(creatureMissile->lifetime, 0) << "no way to go";
    // Here the lifetime comes from p2 and not from the distance: at 60 a tick the missile passes a
    // target 10 units away in its first tick, yet it lives for 25.
    PoofEmitter* timed = createWorldEffectBetweenPoints(1004, 0, Vector3(0, 0, 0), Vector3(10, 0, 0), Words{{2, 25}}.p);
    EXPECT_EQ(timed->lifetime, 25);
    EXPECT_FLOAT_EQ(timed->velocity.x, 60.0f);
    PoofEmitter* departureOther =
        createWorldEffectBetweenPoints(1003, 0, Vector3(0, 0, 0), Vector3(10, 0, 0), Words{}.p);
    EXPECT_EQ(departureOther->particle()->itemTag, 60001) << "1003 with another variant is 1004's missile";
    auto flying = [&] {
        for (int i = 0; i < Poof::TableSize; ++i)
            if (PoofEmitter* e = Poof::tableSlot(i); e && e->active && e->spec == missileNode)
                return true;
        return false;
    };
    // After ten ticks the missile has covered 10 x 60 = 600 units and is still active; it goes on
    // the eleventh. Together the two checks catch an end that comes one tick early or late.
    world.tick(10);
    EXPECT_TRUE(flying());
    EXPECT_FLOAT_EQ(far->position.x, 600.0f);
    world.tick();
    EXPECT_FALSE(flying()) << "it ends after ten ticks";
}

TEST(WorldEffectFactory, FlashesPuffsLightningAndOverlays)
{
    PoofTestWorld world;
    // A p2 of 0 and a p2 not given differ: 0 gives scale 1, while the ungiven -1 gives -0.25. That
    // value, like the 2.0 expected below for effect 15 with p2 = 8, is a quarter of the word.
    EXPECT_FLOAT_EQ(atPoint(14, {{2, 0}})->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(atPoint(14, {})->scale.x, -0.25f);
    EXPECT_EQ(atPoint(14, {{1, 0}, {3, 777}})->itemType, 777);
    PoofEmitter* puff = atPoint(15, {{1, 6}, {2, 8}});
    EXPECT_EQ(puff->lifetime, 15);
    EXPECT_FLOAT_EQ(puff->scale.x, 2.0f);

    PoofEmitter* bolt = createWorldEffectBetweenPoints(3, 0, Vector3(0, 0, 0), Vector3(0, 300, 800), Words{}.p);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->lifetime, 5);
    ASSERT_NE(bolt->attached[0], nullptr);
    ASSERT_NE(bolt->attached[1], nullptr);
    EXPECT_EQ(bolt->attached[1]->itemType, 4354);
    // An unturned orientation has w = 1, so anything less shows that the bolt has been rotated.
    EXPECT_LT(bolt->orientation.w, 1.0f) << "stretched toward the target";
    // The bolt's light belongs half way along its path, and half of (0, 300, 800) is (0, 150,
    // 400). The comparison can be exact because these halves have no rounding error in a float.
    bool midLight = false;
    for (int i = 0; i < Poof::TableSize; ++i)
        if (PoofEmitter* e = Poof::tableSlot(i); e && e->active && e->light)
            midLight = e->position == Vector3(0, 150, 400);
    EXPECT_TRUE(midLight);
    PoofEmitter* held = createWorldEffectBetweenPoints(13, 0, Vector3(0, 0, 0), Vector3(0, 0, 100), Words{}.p);
    EXPECT_EQ(held->lifetime, PoofParticleDesc::Forever);
    // Six ticks are one more than the bolt's lifetime of 5, enough to end it while effect 13,
    // which lives for ever, goes on.
    world.tick(6);
    EXPECT_FALSE(bolt->active);
    EXPECT_TRUE(held->active);

    // Null does not mean that nothing happened: variant 7 builds no emitter but shows overlay 5
    // with bitmap 7351. Variant 5, further down, does return an emitter and sets its bitmap on
    // overlay 4.
    EXPECT_EQ(atPoint(1010, {}, {}, 7), nullptr);
    EXPECT_TRUE(world.overlays[5].isVisible());
    EXPECT_EQ(world.overlays[5].material().bitmapId, 7351);
    EXPECT_TRUE(world.overlays[4].isVisible());
    PoofEmitter* vision = atPoint(1010, {}, {}, 5);
    ASSERT_NE(vision, nullptr);
    EXPECT_EQ(world.overlays[4].material().bitmapId, 7373);
}

// The later glint carrier waits 8 ticks give or take 4, the jittered sum truncated: from 4 to 11.
TEST(WorldEffectFactory, GlintWaitsTruncateTheirJitteredSum)
{
    PoofTestWorld world;
    // Both starting values lie outside the expected range of 4 to 11, so they cannot be mistaken
    // for a result.
    int shortest = 100;
    int longest = 0;
    for (int seed = 0; seed < 256; ++seed) {
        Poof::freeAll();
        Poof::initStatics();
        // Multiplying by 257 spreads the 256 seeds evenly over the 16-bit range, from 0 to 255 x
        // 257 = 65535, without wrapping. The seed is set after the reset, just before the build
        // that draws from it.
        Poof::seedRandom(static_cast<std::uint16_t>(seed * 257));
        PoofEmitter* carrier = atPoint(5, {});
        ASSERT_NE(carrier, nullptr);
        shortest = std::min(shortest, carrier->particle()->trailOffTicks);
        longest = std::max(longest, carrier->particle()->trailOffTicks);
    }
    EXPECT_EQ(shortest, 4);
    // A sum of 11.9 is cut to 11, where rounding would make it 12 and fail. Both ends of the range
    // have to turn up among the seeds tried, so a shorter seed loop could miss one.
    EXPECT_EQ(longest, 11);
}

TEST(WorldEffectFactory, AurasAndSwirlsReturnNullAndFollowTheirItem)
{
    PoofTestWorld world;
    Item* statue = world.makeItem(900, Vector3(50, 50, 0));
    // All nine calls return null, so the effects can be reached only through the table or through
    // the item they follow, which is how they are stopped below.
    for (int effect = 21; effect <= 29; ++effect)
        EXPECT_EQ(createWorldEffectAtItem(effect, 0, statue, Words{{1, 3}, {2, 10}, {3, 8}}.p), nullptr) << effect;
    EXPECT_EQ(Poof::activeCount(), 9) << "one carrier each";
    world.tick(3);
    EXPECT_GT(Poof::activeCount(), 9);
    EXPECT_TRUE(Poof::stopEffectsOnItem(ItemHandle(statue)));

    // The bone number is registered before initStatics runs again, an order the other tests that
    // name a bone keep too.
    world.registry["HEAD"] = 12;
    world.bones[{statue, 12}] = Vector3(50, 50, 90);
    Poof::initStatics();
    for (const char* language : {"En", "BR"}) {
        world.languageName = language;
        // A fresh id for each language keeps the count below to the swirls of this pass. It
        // travels in p5 as a float, which holds whole numbers exactly up to 2^24.
        const int id = Poof::newEffectId();
        createWorldEffectAtItem(31, 0, statue, Words{{2, 5}, {3, 4}, {5, static_cast<float>(id)}}.p);
        world.tick(2);
        // Counts the active emitters with this id that do not hang on a bone; lifetime keeps the
        // value of the last one found.
        int swirls = 0;
        int lifetime = 0;
        for (int i = 0; i < Poof::TableSize; ++i)
            if (PoofEmitter* e = Poof::tableSlot(i); e && e->active && e->getEffectId() == id && !e->hangsOnBone()) {
                ++swirls;
                lifetime = e->lifetime;
            }
        EXPECT_GT(swirls, 0) << language;
        // The language changes the result: with BR the swirls live for 5 ticks, the number given
        // in p2, and with En for ever.
        EXPECT_EQ(lifetime, std::string(language) == "BR" ? 5 : PoofParticleDesc::Forever) << language;
        EXPECT_TRUE(Poof::stopEffect(id, false));
    }
}

TEST(WorldEffectFactory, ColumnsOfEffect25LiveByTheirHeight)
{
    PoofTestWorld world;
    Item* statue = world.makeItem(900);
    createWorldEffectAtItem(25, 0, statue, Words{{2, 10}, {3, 8}}.p);
    // Effect 25 returns null, so its carrier is taken from the table. Slot 0 is the right one
    // because this is the first effect the test builds; starting another before it would break the
    // lookup.
    PoofEmitter* carrier = Poof::tableSlot(0);
    const PoofEmitterDesc* middleCarrier = carrier->spec->trailChild;
    ASSERT_NE(middleCarrier, nullptr);
    // The columns hang on the middle carrier as its death, trail and birth children and live 2, 1
    // and 0 ticks for p2 = 10 and p3 = 8, so mixing up two of the links shows here.
    EXPECT_EQ(middleCarrier->deathChild->particle->lifetime, 2);
    EXPECT_EQ(middleCarrier->trailChild->particle->lifetime, 1);
    EXPECT_EQ(middleCarrier->birthChild->particle->lifetime, 0);
}

// The daemon's appearance lights a fire of size 90 beside its burst, without sparks.
TEST(WorldEffectFactory, DaemonAppearanceFireHasNoSparks)
{
    PoofTestWorld world;
    Poof::freeAll();
    Poof::initStatics();
    PoofEmitter* burst = atPoint(1006, {});
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->lifetime, 10);
    // An odd p3 handed to the fire would add a spark starter and bring the count to 3.
    EXPECT_EQ(Poof::tableCount(), 2) << "the burst and the fire";
}

TEST(WorldEffectFactory, CreatureGlowPeaksHalfWay)
{
    PoofTestWorld world;
    Item* gazer = world.makeItem(200);
    world.registry["SECT_7"] = 31;
    world.bones[{gazer, 31}] = Vector3(1, 2, 3);
    Poof::initStatics();
    PoofEmitter* glow = createWorldEffectAtItem(1007, 0, gazer, Words{{1, 3}}.p);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->particle()->lifetime, 15);
    // Half of the lifetime in whole ticks: 15 / 2 is cut to 7.
    EXPECT_EQ(glow->particle()->lightColorRamp.times[1], 7);
    EXPECT_EQ(glow->particle()->attachBone, 31);
    EXPECT_TRUE(glow->hangsOnBone());
    // The glow takes its place from the bone's entry set above, not from the item's own position.
    EXPECT_EQ(glow->position, Vector3(1, 2, 3));
}

// Effect 7 spreads flames over its box from a fire that burns for its time (or for ever), lit only
// with the light switch on, no source type (p4) and no flame type (p7) given.
TEST(WorldEffectFactory, SpreadFlamesTakeTheirTypeAndLightFromTheirWords)
{
    PoofTestWorld world;
    Item* brazier = world.makeItem(4321, Vector3(100, 200, 0));
    world.scales[brazier] = Vector3(2, 2, 2);
    const PoofRgb orange{241, 166, 27};
    struct Case {
        Words w;
        bool fromSource;
        std::uint16_t flameType;
        float flameScale;
        int fireLifetime;
        bool lit;
    };
    // The third row names 4493, the very type used when p7 is missing, and still loses its light:
    // giving the word is what counts, not its value. With p4 = 1 the flame takes the brazier's
    // type 4321 and scale 2, unless p7 names a type, as 5000 does, which also puts the scale back
    // to 1.
    const Case cases[] = {
        {{{2, 40}, {3, 30}}, false, 4493, 1.0f, PoofParticleDesc::Forever, true},
        {{{2, 40}, {3, 30}, {5, 12}, {6, 0}}, false, 4493, 1.0f, 12, false},
        {{{2, 40}, {3, 30}, {6, 1}, {7, 4493}}, false, 4493, 1.0f, PoofParticleDesc::Forever, false},
        {{{2, 40}, {3, 30}, {4, 1}, {6, 1}}, true, 4321, 2.0f, PoofParticleDesc::Forever, false},
        {{{2, 40}, {3, 30}, {4, 1}, {7, 5000}}, true, 5000, 1.0f, PoofParticleDesc::Forever, false},
    };
    for (const Case& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        SCOPED_TRACE(testing::Message() << "p4 " << c.w.p[3] << " p5 " << c.w.p[4] << " p6 " << c.w.p[5] << " p7 "
                                        << c.w.p[6]);
        // The brazier stands on atPoint's default point, so both ways of starting the fire place
        // it at the same spot.
        PoofEmitter* fire = c.fromSource ? createWorldEffectAtItem(7, 0, brazier, c.w.p) : atPoint(7, c.w);
        ASSERT_NE(fire, nullptr);
        const PoofParticleDesc& f = *fire->particle();
        ASSERT_NE(trailParticle(fire), nullptr);
        const PoofParticleDesc& flame = *trailParticle(fire);
        EXPECT_EQ(f.lifetime, c.fireLifetime);
        EXPECT_EQ(f.trailBurst, 5);
        EXPECT_EQ(f.hasLight != 0, c.lit);
        if (c.lit) {
            EXPECT_EQ(f.lightColour, orange);
            EXPECT_EQ(f.lightRadius, 800);
        }
        EXPECT_EQ(flame.frameTypes[0], c.flameType);
        EXPECT_FLOAT_EQ(flame.scale.x, c.flameScale);
        // p2 and p3 are the box's two horizontal extents; its height stays 0, so the flames start
        // on one level.
        EXPECT_EQ(flame.boxExtent, Vector3(40, 30, 0));
        EXPECT_EQ(flame.lifetime, 20);
        EXPECT_EQ(flame.itemTranslucencyRamp.count, 7);
        const PoofEmitterDesc& flames = *fire->spec->trailChild;
        EXPECT_EQ(flames.birthForces[0] != nullptr, c.fireLifetime == 12) << "burn-down only with a burning time";
        ASSERT_NE(flames.tickForces[0], nullptr);
        EXPECT_EQ(flames.tickForces[0]->force->kind, Gravity);
        // The negative strength turns gravity upwards, which is what makes the flames rise in the
        // last check of this test.
        EXPECT_FLOAT_EQ(flames.tickForces[0]->force->strength, -0.8f);
    }
    // Burning for 10 ticks: the flames rise, and a while after the fire they are gone too.
    Poof::freeAll();
    Poof::initStatics();
    PoofEmitter* fire = atPoint(7, {{2, 40}, {3, 30}, {5, 10}});
    ASSERT_NE(fire, nullptr);
    expectFlamesRiseAndBurnOut(world, fire, 60);
}

// Effect 8's smoke takes the first tier whose bound its size reaches; below 8 it puffs within a
// radius of 3. The smoke is drawn to a point above the source by its tier's pull height.
TEST(WorldEffectFactory, SmokeColumnTiers)
{
    PoofTestWorld world;
    struct Case {
        float size;
        float scale, scaleJitter;
        int pullHeight, lifetime, lifetimeJitter;
        float radius;
    };
    // Pairs such as 500 and 499.9, 20 and 19.9, or 8 and 7.9 show that a bound belongs to the tier
    // it opens. The radius follows the size down to 8 and is 3 below that. The -1 row is the same
    // as giving no size and lands in the lowest tier.
    const Case cases[] = {
        {500, 4.0f, 1.8f, 800, 100, 16, 500},    {499.9f, 3.0f, 1.2f, 800, 100, 16, 499.9f},
        {300, 3.0f, 1.2f, 800, 100, 16, 300},    {170, 2.5f, 0.8f, 500, 100, 16, 170},
        {90, 2.0f, 0.8f, 220, 80, 16, 90},       {40, 1.0f, 0.4f, 150, 60, 6, 40},
        {20, 0.5f, 0.2f, 140, 50, 6, 20},        {19.9f, 0.2f, 0.05f, 70, 40, 6, 19.9f},
        {8, 0.2f, 0.05f, 70, 40, 6, 8},          {7.9f, 0.15f, 0.03f, 50, 30, 6, 3},
        {5, 0.15f, 0.03f, 50, 30, 6, 3},         {-1, 0.15f, 0.03f, 50, 30, 6, 3},
    };
    for (const Case& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        SCOPED_TRACE(testing::Message() << "p2 " << c.size);
        PoofEmitter* carrier = atPoint(8, {{2, c.size}});
        ASSERT_NE(carrier, nullptr);
        EXPECT_EQ(carrier->lifetime, PoofParticleDesc::Forever);
        EXPECT_EQ(carrier->particle()->trailOnTicks, 1);
        EXPECT_EQ(carrier->particle()->trailOffTicks, 3);
        ASSERT_NE(trailParticle(carrier), nullptr);
        const PoofParticleDesc& smoke = *trailParticle(carrier);
        EXPECT_EQ(smoke.frameTypes[0], 4494);
        EXPECT_FLOAT_EQ(smoke.scale.x, c.scale);
        EXPECT_FLOAT_EQ(smoke.scaleJitter, c.scaleJitter);
        EXPECT_EQ(smoke.lifetime, c.lifetime);
        EXPECT_EQ(smoke.lifetimeJitter, c.lifetimeJitter);
        EXPECT_FLOAT_EQ(smoke.radiusMax, c.radius);
        const PoofEmitterDesc& puffs = *carrier->spec->trailChild;
        EXPECT_EQ(puffs.birthForces[0], nullptr) << "no burn-down without a duration";
        ASSERT_NE(puffs.tickForces[0], nullptr);
        const PoofForce& pull = *puffs.tickForces[0]->force;
        EXPECT_EQ(pull.kind, Attract);
        EXPECT_EQ(pull.position, Vector3(100, 200, static_cast<float>(c.pullHeight)));
        // Repeats the float product and the cut to int, so that both sides round alike; a pull
        // height of 150 gives a radius of 165.
        EXPECT_EQ(pull.radius, static_cast<int>(static_cast<float>(c.pullHeight) * 1.1f));
        EXPECT_FLOAT_EQ(pull.strength, 1.0f);
        EXPECT_EQ(pull.maxSpeed, 7);
    }
    Poof::freeAll();
    Poof::initStatics();
    // The counterpart to the rows above: with p5 = 30 the carrier lives 30 ticks instead of for
    // ever, and its puffs gain the burn-down force that was null there.
    PoofEmitter* timed = atPoint(8, {{2, 20}, {5, 30}});
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->lifetime, 30);
    ASSERT_NE(timed->spec->trailChild->birthForces[0], nullptr);
    EXPECT_EQ(timed->spec->trailChild->birthForces[0]->force->kind, LifespanRamp);
}

// Effect 10's burst: its radius cut to 170 (1 reads as 3), its length from the code in p3, lit
// orange and heard as the fireball.
TEST(WorldEffectFactory, FireBurstRadiusAndLengthCodes)
{
    PoofTestWorld world;
    // The burst must find its sound and category by these names; 61 and 3 are the numbers expected
    // back at the end of the loop.
    world.templates["Spell 3F Fireball"] = 61;
    world.categories["Spell Strike 1"] = 3;
    struct Case {
        float radius, code;
        float burstRadius;
        int ticks;
    };
    // Codes are matched exactly: 8, 20, 40, 90, 170, 300 and 500 give 8 to 32 ticks in steps of 4,
    // and the other codes tried give 4. So 21 and 8.5 are neither rounded nor cut to a neighbour,
    // and the ungiven -1 also gives 4. Among the radii, 1 becomes 3 but 2 stays 2.
    const Case cases[] = {
        {400, 8, 170, 8},  {170.5f, 20, 170, 12}, {170, 40, 170, 16}, {1, 90, 3, 20},   {50, 170, 50, 24},
        {50, 300, 50, 28}, {50, 500, 50, 32},     {50, 21, 50, 4},    {50, -1, 50, 4},  {2, 8.5f, 2, 4},
    };
    for (const Case& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        SCOPED_TRACE(testing::Message() << "p2 " << c.radius << " p3 " << c.code);
        PoofEmitter* carrier = atPoint(10, {{2, c.radius}, {3, c.code}});
        ASSERT_NE(carrier, nullptr);
        EXPECT_EQ(carrier->lifetime, c.ticks);
        ASSERT_NE(trailParticle(carrier), nullptr);
        const PoofParticleDesc& burst = *trailParticle(carrier);
        EXPECT_FLOAT_EQ(burst.radiusMax, c.burstRadius);
        EXPECT_EQ(burst.frameTypes[0], 4253);
        EXPECT_EQ(burst.lifetime, 15);
        EXPECT_EQ(burst.birthCount, 20);
        EXPECT_EQ(burst.hasLight, 1);
        EXPECT_EQ(burst.lightColour, (PoofRgb{241, 166, 27}));
        EXPECT_EQ(burst.lightRadius, 800);
        EXPECT_EQ(burst.sound, 61);
        EXPECT_EQ(burst.soundCategory, 3);
    }
}

} // namespace worldeffectfactorytest
