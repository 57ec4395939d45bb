// The graphs of spell effects 25 to 28: Death, Invisibility, Ring of Fire and Mana Breath.
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace spelleffectdeathringtest {

// Checks which variants of four high spells build a graph, and the timing of the graphs they
// build: fades, delays, lifetimes and flourishes. The tests create an effect with the caster as
// source, often as target too, and read the particle of the returned emitter or search the live
// ones. Ramps are turned into plain lists by keys() so that a whole curve can be compared at once.
// Poof's emitters outlast a call, so tests with several graphs call reset() before each.
const int noWords[4] = {-1, -1, -1, -1};
constexpr int RightHand = 22;
constexpr int LeftHand = 21;

class SpellEffectDeathRingTest : public testing::Test {
protected:
    SpellEffectDeathRingTest()
    {
        world.templates = {{"Spell 7E Death", 661}, {"Spell 6A Invisibility", 662}, {"Spell 6F Ring of Fire", 663},
                           {"Spell 6W Mana Breath", 664}};
        world.registry = {{"LEFT_HAND", LeftHand}, {"RIGHT_HAND", RightHand}};
        Poof::initStatics();
        caster = world.makeCaster();
    }
    void reset()
    {
        // The world is left alone, so properties and heights set earlier in a test still apply to
        // the next graph.
        Poof::freeAll();
        Poof::initStatics();
    }

    PoofTestWorld world;
    Item* caster = nullptr;
};

// Lists the time and value of the keys in use; array entries from count on are ignored. Values are
// cut to whole numbers, so a key of 175.9 would compare equal to 175.
template <typename T>
std::vector<std::pair<int, int>> keys(const PoofCurve<T>& curve)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < curve.count; ++i)
        out.emplace_back(curve.times[static_cast<std::size_t>(i)], static_cast<int>(curve.values[static_cast<std::size_t>(i)]));
    return out;
}

TEST_F(SpellEffectDeathRingTest, VariantsWithoutACaseBuildNothing)
{
    const struct {
        int effect;
        std::vector<int> variants;
    } cases[] = {{25, {0, 1, 4}}, {26, {0, 2, 5, 6}}, {27, {0, 1, 4}}, {28, {0, 1, 4}}};
    for (const auto& c : cases)
        for (int variant : c.variants) {
            // With the caster as its own target both items are present, so only the variant can be
            // the reason for null.
            EXPECT_EQ(createSpellEffectItemToItem(c.effect, variant, caster, caster, noWords), nullptr) << c.effect;
            EXPECT_EQ(Poof::activeCount(), 0) << c.effect << " " << variant;
        }
}

TEST_F(SpellEffectDeathRingTest, InvisibilityFadesFromTheCastersTranslucencyTo175AndBackToNothing)
{
    const struct {
        int variant;
        int translucency;
        std::vector<std::pair<int, int>> ramp;
    } cases[] = {{3, 0, {{0, 0}, {15, 175}}}, {7, 120, {{0, 120}, {50, 0}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        reset();
        // Property 32 supplies the caster's present translucency, from which the ramp starts. At
        // 0, variant 3 runs from 0 to 175 in 15 ticks; at 120, variant 7 runs from 120 back to 0
        // in 50.
        world.properties[{caster, 32}] = c.translucency;
        PoofEmitter* fade = createSpellEffectItemToItem(26, c.variant, caster, caster, noWords);
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(keys(fade->particle()->itemTranslucencyRamp), c.ramp);
        EXPECT_EQ(fade->particle()->keepItem, 1);
    }
    reset();
    // Variant 4 keeps the level of 175 at which the fade of variant 3 ends, so the change from one
    // to the other shows no jump.
    PoofEmitter* holder = createSpellEffectItemToItem(26, 4, caster, caster, noWords);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->particle()->transparency, 175);
}

TEST_F(SpellEffectDeathRingTest, DeathOnATargetNotShownStrikesAtItsPointAndFlashesAtTickFifty)
{
    Item* hidden = world.makeItem(40, Vector3(1300, 1000, 0), 0);
    // The height is set so that a flash raised by any share of it would miss the expected z of 0.
    world.heights[hidden] = 100.0f;
    PoofEmitter* column = createSpellEffectItemToItem(25, 3, caster, hidden, noWords);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->particle()->frameTypes[0], 4550);
    EXPECT_EQ(column->particle()->lifetime, 50);
    // The flash is not live yet: it is the death child of an emitter that lasts 50 ticks. The
    // column has the same lifetime, so the child's frame type is needed to tell the two apart, and
    // the null check must come before it.
    const PoofParticleDesc* flash = nullptr;
    for (PoofEmitter* e : PoofTestWorld::activeEmitters())
        if (e->particle()->lifetime == 50 && e->spec->deathChild && e->spec->deathChild->particle->frameTypes[0] == 4568)
            flash = e->spec->deathChild->particle;
    ASSERT_NE(flash, nullptr) << "the flash waits 50 ticks";
    EXPECT_EQ(flash->origin, Vector3(1300, 1000, 0)) << "not raised";
    EXPECT_EQ(PoofTestWorld::hungBones().size(), 0u) << "no flourish";
}

TEST_F(SpellEffectDeathRingTest, RingStaysHiddenForFifteenTicksAndRisesFromTheCastersMiddle)
{
    world.heights[caster] = 100.0f;
    PoofEmitter* ring = createSpellEffectItemToItem(27, 3, caster, caster, noWords);
    ASSERT_NE(ring, nullptr);
    const PoofParticleDesc& r = *ring->particle();
    // Half of the height of 100 puts the ring at z 50.
    EXPECT_EQ(r.origin, Vector3(1000, 1000, 50));
    // At 255 the ring can't be seen. It holds that for 15 ticks, is almost opaque at 1 from tick
    // 16 to 31, and fades out again by tick 36, exactly when its lifetime ends.
    EXPECT_EQ(keys(r.itemTranslucencyRamp),
              (std::vector<std::pair<int, int>>{{0, 255}, {15, 255}, {16, 1}, {31, 1}, {36, 255}}));
    EXPECT_EQ(r.lifetime, 36);
}

TEST_F(SpellEffectDeathRingTest, CastingsDrawTheirFlourishesAndManaBreathsOnlyItsFlash)
{
    const struct {
        int effect;
        int hands;
    } cases[] = {{25, 2}, {27, 2}, {28, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        reset();
        // The result must not be null even for effect 28, so its count of 0 hands means a graph
        // without a flourish and not a casting that built nothing.
        ASSERT_NE(createSpellEffectItemToItem(c.effect, 2, caster, caster, noWords), nullptr);
        EXPECT_EQ(static_cast<int>(PoofTestWorld::hungBones().size()), c.hands);
    }
}

} // namespace spelleffectdeathringtest
