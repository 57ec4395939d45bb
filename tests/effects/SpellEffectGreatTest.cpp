// The graphs of spell effects 29 to 36 and 45: Time Stop, Teleport, Summon Daemon, Frost Storm,
// Earthquake, Lightning Storm, Inferno, Acid Rain and Armageddon.
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace spelleffectgreattest {

// Words of -1 stand for parameters not given. What that means differs by effect: a default speed
// for the teleport bolt, but zero damage for the inferno fireball.
const int noWords[4] = {-1, -1, -1, -1};

class SpellEffectGreatTest : public testing::Test {
protected:
    SpellEffectGreatTest()
    {
        world.registry = {{"LEFT_HAND", 21}, {"RIGHT_HAND", 22}, {"HEAD", 23}, {"TORSO", 24}};
        Poof::initStatics();
        caster = world.makeCaster();
        // The target stands 400 units from the caster along x, which makes the flight times and
        // offsets below simple to work out.
        target = world.makeItem(5, Vector3(1400, 1000, 0));
        world.heights[target] = 80.0f;
    }
    void reset()
    {
        // Seeding with the same number makes two builds draw the same random values, which the
        // comparisons by dump need. The world is not reset: changed positions and sweep stops
        // carry over to the next case until a test sets them again.
        Poof::freeAll();
        Poof::initStatics();
        Poof::seedRandom(1);
    }
    PoofEmitter* build(int effect, int variant, const int words[4] = noWords)
    {
        return createSpellEffectItemToItem(effect, variant, caster, target, words);
    }

    PoofTestWorld world;
    Item* caster = nullptr;
    Item* target = nullptr;
};

// A description graph written out: each node's particle fields that the effects set, its forces'
// kinds and its children, depth first.
std::string dump(const PoofEmitterDesc* n, int depth = 0)
{
    // A missing child is written as a dash, so graphs of different shape give different text. The
    // depth limit ends the walk even if a graph leads back to itself; nodes at depths 0 to 8 are
    // written.
    if (!n || depth > 8)
        return "-";
    const PoofParticleDesc& p = *n->particle;
    std::ostringstream out;
    // The casts make the light flag and the sound category print as numbers, since a stream writes
    // a byte-sized value as a character.
    out << "(" << p.lifetime << " " << p.frameTypes[0] << " " << p.origin.x << "," << p.origin.y << ","
        << p.origin.z << " " << p.scale.x << " " << p.velocity.x << "," << p.velocity.z << " "
        << static_cast<int>(p.hasLight) << ":" << p.lightRadius << " " << p.sound << "/"
        << static_cast<int>(p.soundCategory) << " " << p.effectId << " f";
    // The groups are written in a fixed order, with empty slots skipped. Of each force just the
    // kind goes into the text; strengths and damage bits are compared directly in the tests that
    // need them.
    for (const auto* group : {&n->birthForces, &n->tickForces, &n->deathForces, &n->carriedForces})
        for (const PoofForceRef* f : *group)
            if (f)
                out << static_cast<int>(f->force->kind) << ".";
    out << " " << dump(n->birthChild, depth + 1) << dump(n->trailChild, depth + 1) << dump(n->deathChild, depth + 1);
    // The plus sign separates attached nodes from the birth, trail and death children written
    // before them.
    for (const PoofEmitterDesc* a : n->attached)
        if (a)
            out << "+" << dump(a, depth + 1);
    return out.str() + ")";
}

TEST_F(SpellEffectGreatTest, EachVariantReturnsItsNodeAndOthersBuildNothing)
{
    // A lifetime of 0 is the mark for a variant that builds nothing, so a node whose real lifetime
    // is 0 cannot be listed here.
    const struct {
        int effect, variant;
        int lifetime; // 0: none returned
        int type;
    } cases[] = {
        {29, 2, 5, 4221},  {29, 7, 1, 4239},  {29, 3, 0, 0},     {30, 2, 20, 4239}, {30, 5, 15, 4239},
        {30, 4, 0, 0},     {31, 2, 15, 4239}, {31, 3, 15, 4239}, {31, 4, 0, 0},     {32, 9, 200, 4239},
        {33, 2, 15, 4221}, {33, 5, 1, 4221},  {33, 3, 0, 0},     {34, 3, 150, 4397}, {34, 2, 0, 0},
        {35, 2, 18, 4239}, {35, 4, 20, 3762}, {35, 5, 15, 4253}, {35, 6, 0, 0},     {36, 2, PoofParticleDesc::Forever, 4239},
        {36, 5, 40, 3798}, {36, 3, 0, 0},     {45, 2, 90, 4239}, {45, 7, 90, 4239},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect << " variant " << c.variant);
        reset();
        const int words[4] = {150, -1, -1, -1};
        // Effect 34 takes its lifetime from the first word, which is why its row expects 150. The
        // other effects are built without parameters.
        PoofEmitter* main = build(c.effect, c.variant, c.effect == 34 ? words : noWords);
        if (c.lifetime == 0) {
            EXPECT_EQ(main, nullptr);
            EXPECT_EQ(Poof::activeCount(), 0);
            continue;
        }
        // The assertion stops the test here, because the lines after it read through the pointer.
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->particle()->lifetime, c.lifetime);
        EXPECT_EQ(main->particle()->frameTypes[0], c.type);
    }
}

TEST_F(SpellEffectGreatTest, CastingVariantsDrawTheirElementsFlourishInBothHands)
{
    // Effect 34 is listed with variant 3 because its variant 2 builds nothing.
    for (auto [effect, variant] : {std::pair{29, 2}, {30, 2}, {31, 2}, {32, 2}, {33, 2}, {34, 3}, {35, 2}, {36, 2},
                                   {45, 2}}) {
        reset();
        const int words[4] = {150, -1, -1, -1};
        ASSERT_NE(build(effect, variant, words), nullptr) << effect;
        // One bone for each hand: two hung emitters mean that both hands glow.
        EXPECT_EQ(PoofTestWorld::hungBones().size(), 2u) << effect;
    }
    reset();
    ASSERT_NE(build(30, 5), nullptr);
    EXPECT_TRUE(PoofTestWorld::hungBones().empty()) << "later stages draw none";
}

TEST_F(SpellEffectGreatTest, TeleportBoltFliesAtItsSpeedAndPointsThatMeetGiveNoFlight)
{
    // The lifetime is the distance divided by the speed, cut to whole ticks: 400 / 20 = 20, and
    // 400 / 42.6 = 9.39 gives 9. The speed itself is not adjusted to fit the whole number of
    // ticks.
    const struct {
        int p1;
        Vector3 to;
        int lifetime;
        float vx;
    } cases[] = {
        {-1, Vector3(1400, 1000, 0), 20, 20.0f},  // 400 at the default 20 a tick
        {10, Vector3(1400, 1000, 0), 9, 42.6f},   // castFlags 10: 42.6 a tick
        {0, Vector3(1000, 1000, 0), 0, 0.0f},     // no distance: no step, lifetime 0
    };
    for (const auto& c : cases) {
        reset();
        // Each case sets the target's place anew, because reset leaves it where the last case put
        // it.
        world.positions[target] = c.to;
        const int words[4] = {c.p1, -1, -1, -1};
        PoofEmitter* bolt = build(30, 3, words);
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(bolt->particle()->lifetime, c.lifetime);
        EXPECT_NEAR(bolt->particle()->velocity.x, c.vx, 1e-3f);
        // Normalising a direction of zero length would divide zero by zero and give a velocity
        // that is not a number, so the case where the points meet needs this check.
        EXPECT_TRUE(std::isfinite(bolt->particle()->velocity.y));
        EXPECT_EQ(bolt->particle()->origin.z, 50.0f) << "lifted by half the caster's height";
    }
}

TEST_F(SpellEffectGreatTest, DaemonArrivalGroupsItsHeadAuraUnderTheCallersId)
{
    // The first word is the effect id for the aura. The arrival itself ends after 30 ticks while
    // the aura has no end of its own, so the two are checked separately.
    const int words[4] = {777, -1, -1, -1};
    PoofEmitter* arrival = build(31, 5, words);
    ASSERT_NE(arrival, nullptr);
    EXPECT_EQ(arrival->particle()->lifetime, 30);
    ASSERT_NE(arrival->spec->birthChild, nullptr);
    EXPECT_EQ(arrival->spec->birthChild->particle->effectId, 777);
    EXPECT_EQ(arrival->spec->birthChild->particle->lifetime, PoofParticleDesc::Forever);
    EXPECT_EQ(arrival->spec->birthChild->particle->attachMesh, 2779);
}

TEST_F(SpellEffectGreatTest, FrostStormTakesDamageAndDurationOrItsDefaults)
{
    // The first word is the damage and the second the duration, with 20 and 200 used for -1. The
    // storm gets the duration less 45: 200 gives 155 and 300 gives 255. The subtraction is not
    // limited at zero, so 40 gives -5.
    const struct {
        int p1, p2;
        int anchor, storm;
        float damage;
    } cases[] = {{-1, -1, 200, 155, 20.0f}, {33, 300, 300, 255, 33.0f}, {5, 40, 40, -5, 5.0f}};
    for (const auto& c : cases) {
        reset();
        const int words[4] = {c.p1, c.p2, -1, -1};
        PoofEmitter* anchor = build(32, 2, words);
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(anchor->particle()->lifetime, c.anchor);
        // anchor -> launch point -> hand burst -> frost ball -> storm flash -> storm
        const PoofEmitterDesc* ball = anchor->spec->birthChild->deathChild->birthChild;
        const PoofEmitterDesc* storm = ball->deathChild->birthChild;
        EXPECT_EQ(storm->particle->lifetime, c.storm);
        EXPECT_EQ(storm->particle->origin, Vector3(1100, 1000, 400));
        // The damage force hangs two nodes below the storm: the trail child's death child carries
        // it as its first birth force.
        const PoofForce* hurt = storm->trailChild->deathChild->birthForces[0]->force;
        EXPECT_EQ(hurt->kind, Damage);
        EXPECT_EQ(hurt->strength, c.damage);
        EXPECT_EQ(hurt->damageBits, 2);
    }
}

TEST_F(SpellEffectGreatTest, LightningStormCentreRisesAsFarAsTheWayUpAllows)
{
    // With nothing in the way the centre is 300 up. A stop at 200 puts it 30 lower, at 170. A stop
    // at 20 gives -30 and not -10, so a low stop does not follow the same subtraction.
    const struct {
        const char* name;
        std::optional<float> stopZ;
        float centreZ;
    } cases[] = {{"open sky", std::nullopt, 300}, {"ceiling at 200", 200.0f, 170}, {"blocked at 20", 20.0f, -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // An empty value means the sweep upward meets nothing. It is assigned in every case so
        // that the last case's ceiling does not remain.
        world.sweepStop = c.stopZ ? std::optional<Vector3>(Vector3(1370, 1000, *c.stopZ)) : std::nullopt;
        const int words[4] = {150, -1, -1, -1};
        PoofEmitter* core = build(34, 3, words);
        ASSERT_NE(core, nullptr);
        // The target's x is 1400 and the caster lies toward smaller x, so stepping back 30 gives
        // 1370.
        EXPECT_EQ(core->particle()->origin, Vector3(1370, 1000, c.centreZ)) << "30 back toward the caster";
    }
    reset();
    world.sweepStop.reset();
    // With both items on one spot there is no direction to step back along, and the centre must
    // stay at x 1000 instead of moving by 30.
    world.positions[target] = Vector3(1000, 1000, 0);
    const int words[4] = {150, -1, -1, -1};
    PoofEmitter* core = build(34, 3, words);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->particle()->origin, Vector3(1000, 1000, 300)) << "cast at the caster's own place";
}

TEST_F(SpellEffectGreatTest, InfernoFireballCarriesItsDamageAndHomesOnTheTarget)
{
    const int words[4] = {40, -1, -1, -1};
    PoofEmitter* ball = build(35, 3, words);
    ASSERT_NE(ball, nullptr);
    // The damage is on the burst that follows the ball's death, not on the ball in flight.
    const PoofForce* hurt = ball->spec->deathChild->birthForces[0]->force;
    EXPECT_EQ(hurt->strength, 40.0f);
    EXPECT_EQ(hurt->damageBits, 64);
    EXPECT_NEAR(ball->particle()->velocity.length(), 60.0f, 1e-3f);
    reset();
    // Built with -1 in the first word. Unlike the frost storm, which falls back to 20, this effect
    // has no default damage.
    ball = build(35, 3);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->spec->deathChild->birthForces[0]->force->strength, 0.0f) << "-1 deals nothing";
}

// A ritual number is the plain number plus 100 and must give the same graph. Both are built from
// the same seed and compared as text.
TEST_F(SpellEffectGreatTest, RitualNumbersBuildWhatTheirEffectsBuild)
{
    for (int variant : {2, 5}) {
        reset();
        PoofEmitter* plain = build(45, variant);
        ASSERT_NE(plain, nullptr);
        // The text is taken before the reset, because that frees the emitters the graph is reached
        // through.
        const std::string expected = dump(plain->spec);
        reset();
        PoofEmitter* ritual = build(145, variant);
        ASSERT_NE(ritual, nullptr);
        EXPECT_EQ(dump(ritual->spec), expected);
    }
}

TEST_F(SpellEffectGreatTest, RitualsIIOfTheVirtueTable)
{
    for (int variant : {3, 7}) {
        reset();
        PoofEmitter* plain = build(41, variant);
        ASSERT_NE(plain, nullptr);
        const std::string expected = dump(plain->spec);
        reset();
        PoofEmitter* ritual = build(141, variant);
        ASSERT_NE(ritual, nullptr);
        EXPECT_EQ(dump(ritual->spec), expected);
    }
    // The first word picks the tint of the flare at the spark's end: 1 and 3 give the same colour,
    // 5 another, and 2 gives the plain (1, 1, 1).
    const struct {
        int p1;
        Vector3 tint;
    } sparks[] = {{1, Vector3(5, 0, 0)}, {3, Vector3(5, 0, 0)}, {5, Vector3(0, 0, 5)}, {2, Vector3(1, 1, 1)}};
    for (const auto& c : sparks) {
        reset();
        const int words[4] = {c.p1, -1, -1, -1};
        PoofEmitter* spark = build(42, 3, words);
        ASSERT_NE(spark, nullptr) << c.p1;
        // spark -> death: target flare
        EXPECT_EQ(spark->spec->deathChild->particle->itemColorRamp.values[1], c.tint) << c.p1;
    }
    reset();
    // Zero is a real virtue here and must not be treated like the -1 of a word not given.
    const int none[4] = {0, -1, -1, -1};
    PoofEmitter* relic = build(44, 3, none);
    ASSERT_NE(relic, nullptr);
    EXPECT_EQ(relic->particle()->lifetime, PoofParticleDesc::Forever);
    EXPECT_EQ(relic->spec->attached[0]->particle->frameTypes[0], 1183) << "virtue 0: symbol 1183";
    reset();
    EXPECT_EQ(build(44, 2), nullptr) << "no altar near: nothing";
    EXPECT_EQ(build(44, 5), nullptr);
    EXPECT_NE(build(43, 9), nullptr);
    EXPECT_EQ(build(41, 5), nullptr);
}

TEST_F(SpellEffectGreatTest, SanctifyAndBindOfTheRitualNumbers)
{
    // The first word is the virtue. The same value goes to both builds, since it affects the types
    // and colours in the graph.
    const int virtue[4] = {3, -1, -1, -1};
    for (int variant : {3601, 3602, 3603, 3604, 3605, 3606}) {
        // The signs drive their source item away at their end: each build has its own.
        reset();
        PoofEmitter* plain =
            createSpellEffectItemToItem(37, variant, world.makeItem(4000, Vector3(1000, 1000, 0)), target, virtue);
        ASSERT_NE(plain, nullptr) << variant;
        const std::string expected = dump(plain->spec);
        reset();
        // For these signs the variant moves up by 100 together with the effect: 37 with 3601
        // matches 137 with 3701.
        PoofEmitter* ritual = createSpellEffectItemToItem(137, variant + 100, world.makeItem(4000, Vector3(1000, 1000, 0)),
                                                          target, virtue);
        ASSERT_NE(ritual, nullptr) << variant;
        EXPECT_EQ(dump(ritual->spec), expected) << variant;
    }
    reset();
    // A virtue outside the table must still build, with type 4222 and a light colour of (1, 1, 1).
    const int outside[4] = {9, -1, -1, -1};
    PoofEmitter* shards = build(37, 3604, outside);
    ASSERT_NE(shards, nullptr);
    EXPECT_EQ(shards->spec->trailChild->particle->frameTypes[0], 4222) << "virtue 9: type 4222";
    EXPECT_EQ(shards->spec->deathChild->particle->lightColour, (PoofRgb{1, 1, 1}));
    reset();
    // 3607 is one past the last sign variant.
    EXPECT_EQ(build(37, 3607), nullptr);
    EXPECT_EQ(build(38, 6), nullptr);
    for (int variant : {2, 3, 5}) {
        reset();
        EXPECT_NE(build(38, variant), nullptr) << variant;
    }
}

TEST_F(SpellEffectGreatTest, SkygateStandsUnderOneIdAndHumsUnlessTold)
{
    Item* stone = world.makeItem(4000, Vector3(1400, 1000, 0));
    // The sweep is made to stop at height 0 under the stone, so the expected z of 100 is the lift
    // alone.
    world.sweepStop = Vector3(1400, 1000, 0);
    // This counts all active emitters, not just the humming ones. It has meaning only as a
    // difference between two builds of the same gate.
    auto hums = [] { return static_cast<int>(PoofTestWorld::activeEmitters().size()); };
    const int loud[4] = {-1, -1, -1, -1};
    PoofEmitter* gate = createSpellEffectItemToItem(140, 3, stone, target, loud);
    ASSERT_NE(gate, nullptr);
    EXPECT_GT(gate->getEffectId(), 0);
    EXPECT_EQ(gate->particle()->origin, Vector3(1400, 1000, 100)) << "swept to the ground, raised by 100";
    const int withHum = hums();
    reset();
    // The first word leaves out the hum and the second silences the closing sound. The plain
    // number 40 is used here and 140 above, so the difference of two also relies on both building
    // the same gate.
    const int quiet[4] = {1, 1, -1, -1};
    gate = createSpellEffectItemToItem(40, 3, stone, target, quiet);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(hums(), withHum - 2) << "p1 1: neither hum node";
    EXPECT_EQ(gate->spec->deathChild->particle->sound, PoofParticleDesc::NoSound) << "p2 1: a silent close";
    // The id read from the gate is what stopEffect takes to end the whole group.
    Poof::stopEffect(gate->getEffectId(), true);
    EXPECT_EQ(build(40, 4), nullptr);
    EXPECT_NE(build(40, 5), nullptr);
    EXPECT_NE(build(40, 7), nullptr);
}

} // namespace spelleffectgreattest
