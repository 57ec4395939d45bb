// The graphs of spell effects 1 to 4, 39, 46 and 47, and the source items of 18 and 24.
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace spelleffectcasestest {

// Checks how several spell effects place, launch, scale and tint their particles, and which
// descriptions refer back to the caster. Each test sets up a target, creates an effect from the
// caster or another source, and compares the result with values worked out from the positions,
// radii, heights and bones given to the world. Children are reached by following birthChild,
// trailChild and deathChild from the returned emitter's spec, while side effects such as
// flourishes are found among the live emitters. Between two graphs in one test, freeAll and
// initStatics have to run in that order, or the second search would also see the first graph.
const int noWords[4] = {-1, -1, -1, -1};
constexpr int RightHand = 22;
constexpr int LeftHand = 21;
constexpr int Torso = 2;

class SpellEffectCasesTest : public testing::Test {
protected:
    SpellEffectCasesTest()
    {
        // The three Spell FX categories have different numbers, so a test that expects 41 also
        // shows which of them was chosen.
        world.categories = {{"Spell FX 1", 41}, {"Spell FX 2", 42}, {"Spell FX 3", 43}, {"Spell Pitch 1", 51}};
        world.templates = {{"Spell 0E Stone", 601}, {"Spell 0A Gust", 602}, {"Spell Summon Water", 504},
                           {"Spell 5W Full Heal", 628}};
        world.registry = {{"LEFT_HAND", LeftHand}, {"RIGHT_HAND", RightHand}, {"TORSO", Torso}};
        Poof::initStatics();
        // The expected places below follow from these figures: the height of 100 gives 0.7 x 100 =
        // 70 for the fizzle, the radius of 20 gives 20 + 30 = 50 units ahead, and the hands lie 10
        // units to either side of x 1000.
        caster = world.makeItem(0, Vector3(1000, 1000, 0));
        world.heights[caster] = 100.0f;
        world.radii[caster] = 20.0f;
        world.bones[{caster, LeftHand}] = Vector3(990, 1000, 60);
        world.bones[{caster, RightHand}] = Vector3(1010, 1000, 60);
    }

    std::vector<PoofEmitter*> active() { return PoofTestWorld::activeEmitters(); }
    std::vector<int> handsHung() { return PoofTestWorld::hungBones(); }

    PoofTestWorld world;
    Item* caster = nullptr;
};

TEST_F(SpellEffectCasesTest, StoneRisesInFrontOfTheCasterAndIsThrownInProportionToTheDistance)
{
    // Yaw 0 faces +y.
    world.yaws[caster] = 0.0f;
    // The target lies 1000 units along x while the caster faces y. This keeps the two rules apart:
    // the rising stone follows the facing, the throw's speed follows the distance.
    Item* target = world.makeItem(1782, Vector3(2000, 1000, 0));
    PoofEmitter* rising = createSpellEffectItemToItem(1, 2, caster, target, noWords);
    ASSERT_NE(rising, nullptr);
    const PoofParticleDesc& r = *rising->particle();
    EXPECT_EQ(r.frameTypes[0], 4321);
    EXPECT_EQ(r.origin, Vector3(1000, 1100, 100)) << "100 units in front, raised by 100";
    EXPECT_EQ(r.sound, 601);
    EXPECT_EQ(handsHung(), std::vector<int>{RightHand}) << "the earth flourish in the right hand";

    // The reference r points into the first graph, so its checks are all done before the graph is
    // freed.
    Poof::freeAll();
    Poof::initStatics();
    PoofEmitter* thrown = createSpellEffectItemToItem(1, 3, caster, target, noWords);
    ASSERT_NE(thrown, nullptr);
    const PoofParticleDesc& t = *thrown->particle();
    EXPECT_FLOAT_EQ(t.velocity.z, 70.0f) << "0.07 x the 1000 units to the target";
    EXPECT_EQ(t.origin, Vector3(1000, 1000, 30));
    EXPECT_EQ(t.itemTag, 60003);
    EXPECT_EQ(t.lifetime, 40);
    // The chips are not live yet; they are described by the child that starts when the thrown
    // stone's particle dies.
    ASSERT_NE(thrown->spec->deathChild, nullptr);
    EXPECT_EQ(thrown->spec->deathChild->particle->birthCount, 15) << "fifteen chips at the impact";
    EXPECT_TRUE(handsHung().empty()) << "the throw draws no flourish";
}

TEST_F(SpellEffectCasesTest, GustFliesFromTheHandAtThirtyUnitsATick)
{
    // The first aim is 1000 units from the hand along y, so the direction is (0, 1, 0) and the
    // velocity (0, 30, 0). The second has no length and so no direction; the velocity must then be
    // zero, and a division by that length would give NaN, which the comparisons below reject.
    const struct {
        Vector3 aim;
        Vector3 velocity;
    } cases[] = {
        {Vector3(1010, 2000, 60), Vector3(0, 30, 0)},
        {Vector3(1010, 1000, 60), Vector3(0, 0, 0)}, // aimed at the hand: it stays
    };
    for (const auto& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        PoofEmitter* gust = createSpellEffectItemToPoint(2, 3, caster, c.aim, noWords);
        ASSERT_NE(gust, nullptr);
        const PoofParticleDesc& g = *gust->particle();
        EXPECT_EQ(g.origin, Vector3(1010, 1000, 60)) << "from the right hand";
        EXPECT_NEAR(g.velocity.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(g.velocity.y, c.velocity.y, 1e-4f);
        EXPECT_EQ(g.itemTag, 60004);
        EXPECT_EQ(g.soundKeyed, 1);
    }
}

TEST_F(SpellEffectCasesTest, IgniteAndDouseFindTheTargetsAttachmentUnlessItIsAMarker)
{
    Item* barrel = world.makeItem(3000, Vector3(1200, 1000, 0));
    world.radii[barrel] = 64.0f;
    world.attachPoints[{barrel, 50}] = Vector3(1200, 1000, 40);
    Item* marker = world.makeItem(1782, Vector3(1300, 1000, 0));
    // The marker has an attachment point as well, at a place far from its position. If the effect
    // used it, the origin would be (1, 2, 3) instead of (1300, 1000, 0).
    world.attachPoints[{marker, 50}] = Vector3(1, 2, 3);
    // The radius of 64 leads to a scale of 4 for the barrel, while the marker, which is given no
    // radius here, is expected at 2.
    const struct {
        int effect, variant;
        Item* target;
        Vector3 at;
        float endScale; // the burst's last scale key (ignite) or first (douse)
    } cases[] = {
        {3, 3, barrel, Vector3(1200, 1000, 40), 4.0f},
        {3, 3, marker, Vector3(1300, 1000, 0), 2.0f},
        {4, 0, barrel, Vector3(1200, 1000, 40), 4.0f},
        {4, 2, marker, Vector3(1300, 1000, 0), 2.0f},
        {4, 7, marker, Vector3(1300, 1000, 0), 2.0f},
    };
    for (const auto& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " variant " << c.variant);
        PoofEmitter* main = createSpellEffectItemToItem(c.effect, c.variant, caster, c.target, noWords);
        ASSERT_NE(main, nullptr);
        const PoofParticleDesc& p = *main->particle();
        EXPECT_EQ(p.origin, c.at);
        const auto& keys = p.itemScaleRamp.values;
        // This has to be an assertion that stops the test, because the next line reads two keys.
        // Ignite has its large scale in the second key and douse in the first, so the key to
        // compare depends on the effect.
        ASSERT_EQ(p.itemScaleRamp.count, 2);
        EXPECT_FLOAT_EQ((c.effect == 3 ? keys[1] : keys[0]).x, c.endScale) << "twice the target's size";
    }
}

TEST_F(SpellEffectCasesTest, DousesWaterFlashHasTheCategoryItsTicksGive)
{
    Item* marker = world.makeItem(1782, Vector3(1300, 1000, 0));
    ASSERT_NE(createSpellEffectItemToItem(4, 2, caster, marker, noWords), nullptr);
    // A loop that finds no emitter with sound 504 would pass without checking anything; the flag
    // makes a missing flash fail.
    bool flash = false;
    for (PoofEmitter* e : active())
        if (e->particle()->sound == 504) {
            flash = true;
            EXPECT_EQ(e->particle()->soundCategory, 41) << "ten ticks: Spell FX 1";
        }
    EXPECT_TRUE(flash);
}

TEST_F(SpellEffectCasesTest, FizzleInFrontOfAnNpcWithItsElementsFlourish)
{
    Item* crate = world.makeItem(3000, Vector3(50, 60, 0));
    world.yaws[caster] = 0.0f;
    // Elements 0 and 6 fizzle at the same place as 3 but without a flourish. The crate shows the
    // other branch: its own position is used without 50 units ahead or 70 up, even though element
    // 3 would give an NPC both hands.
    const struct {
        Item* source;
        int element;
        Vector3 at;
        std::vector<int> hands;
    } cases[] = {
        {caster, 3, Vector3(1000, 1050, 70), {LeftHand, RightHand}},
        {caster, 0, Vector3(1000, 1050, 70), {}},
        {caster, 6, Vector3(1000, 1050, 70), {}},
        {crate, 3, Vector3(50, 60, 0), {}}, // no NPC: at the item's place, and it has no hands
    };
    for (const auto& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        SCOPED_TRACE(testing::Message() << "element " << c.element);
        // The element travels in the first word; the other words are left at -1.
        const int words[4] = {c.element, -1, -1, -1};
        PoofEmitter* point = createSpellEffectAtItem(46, 2, c.source, words);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->particle()->origin, c.at) << "r + 30 ahead, at 0.7 of the height";
        EXPECT_EQ(point->particle()->deathCount, 20);
        std::vector<int> hands = handsHung();
        // The order in which the hands are hung is not part of the rule. Sorting gives 21 before
        // 22, the order in which the table lists them.
        std::sort(hands.begin(), hands.end());
        EXPECT_EQ(hands, c.hands);
    }
}

TEST_F(SpellEffectCasesTest, BigStoneFormsAheadAndFallsStraightOntoATargetBelow)
{
    world.yaws[caster] = 0.0f;
    // The target shares x and y with the point (1000, 1100, 100) where the stone forms and lies
    // 400 units below it.
    Item* below = world.makeItem(1782, Vector3(1000, 1100, -300));
    PoofEmitter* forming = createSpellEffectItemToItem(47, 2, caster, below, noWords);
    ASSERT_NE(forming, nullptr);
    EXPECT_EQ(forming->particle()->origin, Vector3(1000, 1100, 100));
    EXPECT_EQ(handsHung(), std::vector<int>{RightHand});

    Poof::freeAll();
    Poof::initStatics();
    PoofEmitter* thrown = createSpellEffectItemToItem(47, 3, caster, below, noWords);
    ASSERT_NE(thrown, nullptr);
    // Only the distance across the ground counts for the upward speed. It is 0 here, so the drop
    // of 400 units adds nothing.
    EXPECT_FLOAT_EQ(thrown->particle()->velocity.z, 0.0f) << "the target is straight below Q";
    EXPECT_FLOAT_EQ(thrown->particle()->scale.x, 2.0f);
}

// The restoration's glow, asked for at an item as 139 (the same as 39, whatever the variant): the
// item tinted in place, an aura hung on its torso, the spirals 50 above the aura's own place.
TEST_F(SpellEffectCasesTest, ManaRecoveryTintsTheItemUnderAnAuraOnItsTorso)
{
    // Effect 39 and the two variants of 139 run through the same checks, so a difference between
    // them shows up under the trace of its own pair.
    for (const auto& [effect, variant] : {std::pair{139, 2}, std::pair{39, 2}, std::pair{139, 7}}) {
        SCOPED_TRACE(testing::Message() << effect << " variant " << variant);
        Poof::freeAll();
        Poof::initStatics();
        PoofEmitter* glow = createSpellEffectAtItem(effect, variant, caster, noWords);
        ASSERT_NE(glow, nullptr);
        const PoofParticleDesc& g = *glow->particle();
        EXPECT_EQ(g.sourceItem.get(), caster);
        EXPECT_EQ(g.needsSourceItem, 1) << "it drives the item";
        EXPECT_EQ(g.moving, 0);
        EXPECT_EQ(g.keepItem, 1) << "and leaves it in the world";
        EXPECT_EQ(g.lifetime, 80);

        // The descriptions form a chain of birth children: glow, aura, outer spiral, inner spiral.
        // Both spirals have a trail child for their motes, and each link is asserted before it is
        // followed.
        const PoofEmitterDesc* aura = glow->spec->birthChild;
        ASSERT_NE(aura, nullptr);
        EXPECT_EQ(aura->particle->attachItem.get(), caster);
        EXPECT_EQ(aura->particle->attachMesh, 2796);
        EXPECT_EQ(aura->particle->attachBone, Torso);
        EXPECT_EQ(aura->particle->relativeToParent, 0);
        EXPECT_EQ(aura->particle->origin, Vector3());
        EXPECT_EQ(aura->particle->sound, 628);
        EXPECT_EQ(aura->particle->soundUnattached, 1);

        const PoofEmitterDesc* outer = aura->birthChild;
        ASSERT_NE(outer, nullptr);
        ASSERT_NE(outer->birthChild, nullptr);
        const PoofParticleDesc& inner = *outer->birthChild->particle;
        EXPECT_EQ(inner.origin, Vector3(0, 0, 50));
        EXPECT_EQ(inner.trailOffTicks, 15);
        ASSERT_NE(outer->birthChild->trailChild, nullptr);
        EXPECT_TRUE(outer->birthChild->trailChild->particle->hasLight) << "only the inner spiral's motes light";
        ASSERT_NE(outer->trailChild, nullptr);
        EXPECT_FALSE(outer->trailChild->particle->hasLight);

        // The flourish is looked for after a tick, so one that starts late would be seen too. Only
        // the hands are counted, because the aura itself hangs on the torso and the list need not
        // be empty.
        world.tick();
        const std::vector<int> hung = handsHung();
        EXPECT_EQ(std::count(hung.begin(), hung.end(), LeftHand) + std::count(hung.begin(), hung.end(), RightHand), 0)
            << "no flourish";
    }
}

// Which descriptions carry the caster as their source item, and so end with it.
TEST_F(SpellEffectCasesTest, ParticlesCarryTheCasterAsSourceOnlyWhereTheirEffectSaysSo)
{
    using Step = const PoofEmitterDesc* (*)(const PoofEmitterDesc*);
    // Follows the steps from a description to one of its descendants. Once a link is null the
    // remaining steps are skipped and null comes out, which the caller asserts; an empty path
    // returns the starting description itself.
    const auto walk = [](const PoofEmitterDesc* n, std::initializer_list<Step> steps) {
        for (Step step : steps)
            n = n ? step(n) : nullptr;
        return n;
    };
    // Each step is a lambda without captures, so it converts to the plain function pointer that
    // Step names and can be listed in the table.
    const Step birth = [](const PoofEmitterDesc* n) -> const PoofEmitterDesc* { return n->birthChild; };
    const Step trail = [](const PoofEmitterDesc* n) -> const PoofEmitterDesc* { return n->trailChild; };
    const Step death = [](const PoofEmitterDesc* n) -> const PoofEmitterDesc* { return n->deathChild; };
    // The last two paths differ by one birth step before the trail: the drops carry the caster as
    // source, and the lit drops one level deeper do not. A rule set for the whole graph would fail
    // one of these rows.
    const struct {
        const char* what;
        int effect;
        int variant;
        std::initializer_list<Step> path;
        bool fromCaster;
    } cases[] = {
        {"ethereal sight's casting sound", 18, 2, {}, false},
        {"full heal's holder", 24, 2, {}, true},
        {"full heal's drops", 24, 2, {birth, death, birth, birth, trail}, true},
        {"full heal's lit drops", 24, 2, {birth, death, birth, birth, birth, trail}, false},
    };
    Item* target = world.makeItem(1782, Vector3(1200, 1000, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Poof::freeAll();
        Poof::initStatics();
        PoofEmitter* made = createSpellEffectItemToItem(c.effect, c.variant, caster, target, noWords);
        ASSERT_NE(made, nullptr);
        const PoofEmitterDesc* n = walk(made->spec, c.path);
        ASSERT_NE(n, nullptr);
        // Where the caster is not expected, the source must be null; the target or another item
        // would fail as well.
        EXPECT_EQ(n->particle->sourceItem.get(), c.fromCaster ? caster : nullptr);
    }
}

} // namespace spelleffectcasestest
