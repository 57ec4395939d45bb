// World effects 4, 12, 16, 18, 19, 20 and 41 to 47: the hand-offs, the pulses, the likeness, the
// quake and the gate.
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace worldeffectpulsestest {

// Fills the array with -1 first and then writes the given words over it, so the last pair wins if
// a number comes twice. Numbers must lie in 1 to 12, since each is used directly as an index.
struct Words {
    float p[12];
    Words(std::initializer_list<std::pair<int, float>> given)
    {
        for (float& w : p)
            w = -1.0f;
        for (const auto& [n, value] : given)
            p[n - 1] = value;
    }
};

// Turns a curve into (time, value) pairs so that a whole ramp can be compared at once. Only the
// first count entries are read. T must convert to int, and fractions are dropped.
template <typename T>
std::vector<std::pair<int, int>> keys(const PoofCurve<T>& curve)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < curve.count; ++i)
        out.emplace_back(curve.times[static_cast<std::size_t>(i)], static_cast<int>(curve.values[static_cast<std::size_t>(i)]));
    return out;
}

// Gives each test a fresh world with one item as source. The bones are registered before
// initStatics runs.
class WorldEffectPulsesTest : public testing::Test {
protected:
    WorldEffectPulsesTest()
    {
        world.registry = {{"LEFT_HAND", 21}, {"RIGHT_HAND", 22}, {"TORSO", 24}, {"SECT_1A", 30}};
        Poof::initStatics();
        source = world.makeItem(4321, Vector3(500, 500, 0));
    }
    // Empties the effect table but keeps the world and the source, so emitter pointers from before
    // the call must not be used after it.
    void reset()
    {
        Poof::freeAll();
        Poof::initStatics();
    }
    PoofEmitter* at(int effect, Words w) { return createWorldEffectAtItem(effect, 0, source, w.p); }

    PoofTestWorld world;
    Item* source = nullptr;
};

TEST_F(WorldEffectPulsesTest, LightPulsesRepeatAndReturnNull)
{
    // p3 = 1: a pulse of 1 tick every 2 ticks, range keys at 0, 0 and 1.
    EXPECT_EQ(at(41, {{1, 0}, {2, 150}, {3, 1}, {4, 10}, {5, 20}, {6, 30}}), nullptr);
    // The call returned null, so the carrier has to be fetched from the table; the size check
    // makes sure that live[0] is the only candidate.
    std::vector<PoofEmitter*> live = PoofTestWorld::activeEmitters();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->particle()->trailOffTicks, 2);
    const PoofParticleDesc* pulse = live[0]->spec->trailChild->particle;
    // The middle key sits at half the pulse length in whole ticks, and 1 / 2 is 0, so it shares
    // time 0 with the first key.
    EXPECT_EQ(keys(pulse->lightRangeRamp), (std::vector<std::pair<int, int>>{{0, 100}, {0, 300}, {1, 100}}));
    EXPECT_EQ(pulse->lightColour, (PoofRgb{10, 20, 30}));
    reset();
    EXPECT_EQ(at(42, {{1, 0}, {2, 600}, {3, 20}, {4, 1}, {5, 2}, {6, 3}, {7, 200}, {8, 100}, {9, 50}}), nullptr);
    live = PoofTestWorld::activeEmitters();
    ASSERT_EQ(live.size(), 1u);
    pulse = live[0]->spec->trailChild->particle;
    EXPECT_EQ(pulse->lightRadius, 600);
    EXPECT_EQ(pulse->lightColorRamp.count, 3);
    EXPECT_EQ(pulse->lightColorRamp.times[1], 10);
    EXPECT_EQ(pulse->lightColorRamp.values[1], (PoofRgb{200, 100, 50}));
}

TEST_F(WorldEffectPulsesTest, ItemPulsesRepeatEveryLongerWordPlusOneOrChangeOnce)
{
    // The pause is the longer of p2 and p3: 50 for 20 and 50, but 20 for 20 and 10. The pulse
    // itself lasts p2 ticks in both rows, so a short p3 cannot start the next pulse before the
    // last one is over.
    const struct {
        float p2, p3;
        int off;
    } repeats[] = {{20, 50, 50}, {20, 10, 20}};
    for (const auto& c : repeats) {
        reset();
        PoofEmitter* carrier = at(43, {{1, 0}, {2, c.p2}, {3, c.p3}, {4, 1}, {5, 1}, {6, 1}, {7, 3}, {8, 3}, {9, 3}});
        ASSERT_NE(carrier, nullptr);
        EXPECT_EQ(carrier->particle()->trailOffTicks, c.off);
        const PoofParticleDesc* pulse = carrier->spec->trailChild->particle;
        EXPECT_EQ(pulse->lifetime, 20);
        EXPECT_EQ(pulse->itemColorRamp.values[1], Vector3(3, 3, 3));
        EXPECT_EQ(pulse->keepItem, 1);
    }
    reset();
    PoofEmitter* once = at(46, {{1, 0}, {2, 30}});
    ASSERT_NE(once, nullptr);
    // The single change sits on the returned emitter itself; the repeating pulses sit one level
    // down, on the trail child.
    EXPECT_EQ(keys(once->particle()->itemTranslucencyRamp), (std::vector<std::pair<int, int>>{{0, 0}, {30, 30}}));
    reset();
    PoofEmitter* fade = at(45, {{1, 0}, {2, 10}, {3, 40}, {4, 200}});
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(keys(fade->spec->trailChild->particle->itemTranslucencyRamp),
              (std::vector<std::pair<int, int>>{{0, 40}, {5, 200}, {10, 40}}));
}

TEST_F(WorldEffectPulsesTest, LikenessNeedsALiveSourceAndTheQuakeShakesWithoutAnEmitter)
{
    PoofEmitter* model = at(12, {{2, 15}});
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->particle()->frameTypes[0], 5131);
    EXPECT_FLOAT_EQ(model->particle()->scale.x, 1.5f);
    EXPECT_EQ(model->particle()->anims[0], 1061);
    reset();
    source->setType(Item::freedType);
    EXPECT_EQ(at(12, {{2, 15}}), nullptr) << "no live source: nothing";
    EXPECT_EQ(Poof::activeCount(), 0);
    // The type is put back because the quake below uses the same source.
    source->setType(4321);
    reset();
    EXPECT_EQ(at(16, {}), nullptr);
    // Effect 16 returns null yet leaves one active emitter, which carries the shock steps.
    ASSERT_EQ(PoofTestWorld::activeEmitters().size(), 1u);
    EXPECT_EQ(PoofTestWorld::activeEmitters()[0]->particle()->shockSteps, 80);
}

TEST_F(WorldEffectPulsesTest, GateOnAnItemNotShownStandsItsRingsAtTheHalfHeightOf50)
{
    // The height of 300 must not show in the result: with its flags cleared the item is not shown,
    // and the rings use half of 50, which is 25, instead of 150.
    world.heights[source] = 300.0f;
    source->setFlags(0);
    PoofEmitter* gate = at(20, {});
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->particle()->frameTypes[0], 5258);
    std::vector<float> heights;
    // Each ring is the birth child of the one before, so the heights are collected in chain order
    // and the comparison also fixes that order.
    for (const PoofEmitterDesc* ring = gate->spec->birthChild; ring; ring = ring->birthChild)
        heights.push_back(ring->particle->origin.z);
    EXPECT_EQ(heights, (std::vector<float>{0, 50, 25, 159}));
    EXPECT_EQ(gate->spec->deathChild->particle->origin.z, 25.0f) << "the flash";
}

TEST_F(WorldEffectPulsesTest, HandOffsReturnTheSpellFactorysEmitter)
{
    PoofEmitter* sight = at(47, {});
    ASSERT_NE(sight, nullptr) << "spell effect 18 variant 5";
    // Asks a second time without a reset, so the hand-off has to work more than once in a row.
    EXPECT_EQ(at(47, {}) != nullptr, true);
}

} // namespace worldeffectpulsestest
